/*
 * Builds the main window's menu tree as one flat list and answers lookups from commands and
 * toolbar buttons. The list is made on the first call of MenuTable() and stays unchanged for the
 * life of the process, so callers may keep pointers to its entries. Order carries the structure:
 * an entry belongs to the nearest title or submenu above it, and moving a row can move it to
 * another menu.
 */
#include "app/MenuTable.h"

#include "core/Item.h"
#include "core/ToolTables.h"

namespace {
using K = MenuEntry::Kind;
using C = CommandId;

// n must be 1 to 9, as nothing checks it here: digit(3) reads digits[2] and gives "３(&3)". The
// part after & is the key that picks the entry while the menu is open.
QString digit(int n)
{
    static const char16_t* const digits[9] = {u"１(&1)", u"２(&2)", u"３(&3)", u"４(&4)", u"５(&5)",
                                              u"６(&6)", u"７(&7)", u"８(&8)", u"９(&9)"};
    return QString::fromUtf16(digits[n - 1]);
}

QList<MenuEntry> build()
{
    QList<MenuEntry> t;
    // The command is a filler, needed to reach the hint at the end of the aggregate. Submenus and
    // separators get the same Exit from the field's default, so a command means something only
    // together with the entry's kind.
    const auto title = [&](const char* name, const char16_t* caption, const QString& hint) {
        t.append({K::Title, 0, QString::fromLatin1(name), QString::fromUtf16(caption), {C::Exit}, {}, false, false, hint});
    };
    const auto submenu = [&](const char* name, const char16_t* caption) {
        t.append({K::Submenu, 1, QString::fromLatin1(name), QString::fromUtf16(caption)});
    };
    const auto separator = [&](int depth, const char* name) {
        t.append({K::Separator, depth, QString::fromLatin1(name), QString()});
    };
    const auto command = [&](int depth, const QString& name, const QString& caption, Command c, bool clears,
                             QKeySequence key = {}, K kind = K::Command, bool checkable = false) {
        t.append({kind, depth, name, caption, c, key, clears, checkable});
    };
    // Entries directly under a title whose command takes no argument; all of them empty the hint
    // line before they run.
    const auto simple = [&](const char* name, const char16_t* caption, CommandId id, QKeySequence key = {}) {
        command(1, QString::fromLatin1(name), QString::fromUtf16(caption), {id}, true, key);
    };
    // Nine numbered entries of a submenu, "１(&1)" .. "９(&9)".
    const auto numbered = [&](const char* base, CommandId id) {
        // The number goes into both the object name and the command's argument: base "mnuEditCut"
        // with n = 4 gives "mnuEditCut4" running {CutMemory, 4}.
        for (int n = 1; n <= 9; ++n)
            command(2, QString::fromLatin1(base) + QString::number(n), digit(n), {id, n}, false);
    };

    title("mnuFile", u"形式(&C)", DefaultToolHints()[0]);
    // The three formats share one command id and differ in its argument. They are checkable, yet
    // of kind Command and not Toggle.
    command(1, QStringLiteral("mnuFileText"), QStringLiteral(u"テキスト(&T)"), {C::SetFormat, kText}, false, {},
            K::Command, true);
    command(1, QStringLiteral("mnuFileBmp"), QStringLiteral(u"ビットマップ(&B)"), {C::SetFormat, kBitmap}, false, {},
            K::Command, true);
    command(1, QStringLiteral("mnuFileWmf"), QStringLiteral(u"メタファイル(&M)"), {C::SetFormat, kMetafile}, false,
            {}, K::Command, true);
    separator(1, "mnuDash1");
    submenu("mnuHyouji", u"表示(&H)");
    command(2, QStringLiteral("mnuHyoujiC"), QStringLiteral(u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(&C)"), {C::ShowClipboard}, false);
    numbered("mnuHyouji", C::ShowMemory);
    separator(1, "mnuDash6");
    simple("mnuPrint", u"印刷(&P)...", C::Print, QKeySequence(Qt::CTRL | Qt::Key_P));
    simple("mnuPrintSet", u"プリンタの設定(&R)...", C::PrintSetup);
    simple("mnuPrintFont", u"印刷フォントの選択(&F)...", C::PrintFont);
    separator(1, "mnuDash2");
    simple("mnuExit", u"終了(&X)", C::Exit);

    title("mnuEdit", u"編集(&E)", QStringLiteral(u"表示内容を切り取ります。"));
    submenu("mnuEditCut", u"切り取り(&T)");
    numbered("mnuEditCut", C::CutMemory);
    submenu("mnuEditCopy", u"コピー(&C)");
    command(2, QStringLiteral("mnuEditCopyS"), QStringLiteral(u"選択した文字(&S)"), {C::CopySelection}, false,
            QKeySequence(Qt::CTRL | Qt::Key_C));
    numbered("mnuEditCopy", C::CopyMemory);
    submenu("mnuEditPasto", u"貼り付け(&P)");
    numbered("mnuEditPasto", C::PasteMemory);
    submenu("mnuEditDel", u"削除(&D)");
    command(2, QStringLiteral("mnuEditDelA"), QStringLiteral(u"すべて(&A)"), {C::DeleteAll}, false,
            QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    numbered("mnuEditDel", C::DeleteMemory);
    separator(1, "mnuDash3");
    command(1, QStringLiteral("mnuEditClip"), QStringLiteral(u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞをｸﾘｱ(&B)"), {C::ClearClipboard}, false);

    title("mnuSet", u"設定(&S)", QStringLiteral(u"ツールバーの表示有無"));
    command(1, QStringLiteral("mnuSetToolC"), QStringLiteral(u"ツールバー(&T)"), {C::ToggleToolbar}, true, {},
            K::Toggle, true);
    command(1, QStringLiteral("mnuSetStatasC"), QStringLiteral(u"ステータスバー(&S)"), {C::ToggleStatusBar}, true, {},
            K::Toggle, true);
    command(1, QStringLiteral("mnuSetWavC"), QStringLiteral(u"サウンド(&W)"), {C::ToggleSound}, true, {}, K::Toggle,
            true);
    separator(1, "mnuDash4");
    simple("mnuSetTool", u"ツールバー(&T)...", C::ToolbarSettings);
    simple("mnuSetWav", u"サウンド(&W)...", C::SoundSettings);
    simple("mnuSetFont", u"フォント(&F)...", C::DisplayFont);
    simple("mnuSetOther", u"その他の設定(&O)...", C::OtherSettings);

    title("mnuHelp", u"ﾍﾙﾌﾟ(&H)", DefaultToolHints()[20]);
    simple("mnuHelpTop", u"目次(&C)", C::HelpContents, QKeySequence(Qt::Key_F1));
    simple("mnuHelpKey", u"キーワードで検索(&S)...", C::HelpKeyword, QKeySequence(Qt::SHIFT | Qt::Key_F1));
    simple("mnuHelpBeginer", u"ヘルプの使い方(&H)", C::HelpOnHelp);
    separator(1, "mnuDash5");
    simple("mnuHelpAbout", u"バージョン情報(&A)...", C::About, QKeySequence(Qt::Key_F2));
    return t;
}
} // namespace

const QList<MenuEntry>& MenuTable()
{
    // The menus' actions hold the addresses of these entries, so the list must not be rebuilt or
    // changed after this.
    static const QList<MenuEntry> table = build();
    return table;
}

// The kind is tested first because titles, submenus and separators carry Exit as a filler: without
// the test, a search for Exit would stop at the "mnuFile" title, long before "mnuExit". The
// pointer stays valid as long as the table does.
const MenuEntry* MenuEntryFor(Command command)
{
    for (const MenuEntry& e : MenuTable()) {
        if ((e.kind == K::Command || e.kind == K::Toggle) && e.command == command)
            return &e;
    }
    return nullptr;
}

std::optional<Command> CommandForButton(int item)
{
    // In the order of the toolbar's buttons, which the index depends on: button 12 is Print, and
    // button 15 gives buttons[3], Exit.
    static const CommandId buttons[] = {C::Print,          C::PrintSetup,    C::PrintFont,
                                        C::Exit,           C::ToolbarSettings, C::SoundSettings,
                                        C::DisplayFont,    C::OtherSettings, C::HelpContents};
    // A button added to the range without a command here, or the other way round, stops the build.
    static_assert(std::size(buttons) == kLastCommandItem - kFirstCommandItem + 1);
    // Must come before the subtraction, which would otherwise index outside the array.
    if (!isCommandItem(item))
        return std::nullopt;
    return Command{buttons[item - kFirstCommandItem]};
}
