// The print, printer set-up and font commands against the platform doubles.
#include "FakeFontDialog.h"
#include "FakePrinterDialog.h"
#include "MemorySettingsStore.h"
#include "RecordingPrinter.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "WaitFor.h"
#include "core/AppState.h"
#include "print/PrintCommands.h"
#include "print/frmPrint.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {
// PrintCommands runs here with each outside service replaced by a recording double. The commands
// finish before they return, so the tests check the records straight after the call.
class Commands : public ::testing::Test {
public:
    AppState state;
    RecordingPrinter printer;
    FakePrinterDialog printerDialog;
    FakeFontDialog fontDialog;
    MemorySettingsStore store;
    RecordingUi ui;
    RecordingSoundPlayer sound;
    // Comes after the doubles because it is constructed from them, and members are built in
    // declaration order.
    PrintCommands commands{state, {printer, printerDialog, fontDialog, store, ui, sound}, nullptr};
    // Counts calls of the callback given to ChooseFont, which should run once per confirmed font
    // and not at all on cancel.
    int applied = 0;

    void SetUp() override
    {
        // The trailing slash matters: the end sound is expected at /prog/media/tada.wav.
        state.folders.WindowsDir = QStringLiteral("/prog/");
        state.printFont = {QStringLiteral("System"), 8, false, false, false, false, kColorWindowText};
    }
};
} // namespace

TEST_F(Commands, PrintRefusesWhatIsNotText)
{
    // The bitmap case carries text and is still refused, so the item's kind decides. The metafile
    // case has no text yet gets the "not text" message, so the kind is checked before emptiness.
    // No item at all counts as nothing to print.
    struct Case {
        std::optional<Item> shown;
        QString text;
        QString message;
    } cases[] = {
        {Item::clipboard(kBitmap), QStringLiteral("abc"), QStringLiteral(u"テキスト以外、印刷できません。")},
        {Item::memoryOf(kMetafile, 3), QString(), QStringLiteral(u"テキスト以外、印刷できません。")},
        {Item::memoryOf(kText, 2), QString(), QStringLiteral(u"印刷する文章がありません。")},
        {std::nullopt, QString(), QStringLiteral(u"印刷する文章がありません。")},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        commands.Print(c.shown, c.text);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    }
    // The refusal comes before the printer dialog, so the user is not asked for settings that
    // would go unused.
    EXPECT_TRUE(printerDialog.prints.isEmpty());
    EXPECT_TRUE(printer.fonts.isEmpty());
}

TEST_F(Commands, PrintDialogIsAskedAsThePrintCommandWantsAndCancelPrintsNothing)
{
    printerDialog.cancel = true;
    commands.Print(Item::clipboard(kText), QStringLiteral("abc"));
    ASSERT_EQ(printerDialog.prints.size(), 1);
    const PrintDialogRequest& r = printerDialog.prints[0];
    // The option flags are compared as one unsigned number, so an added or a missing flag fails
    // the test.
    EXPECT_EQ(uint32_t(r.options.toInt()), 0x10001Cu);
    EXPECT_EQ(r.copies, 1);
    EXPECT_EQ(r.helpContext, 1);
    EXPECT_TRUE(ui.messages.isEmpty());
    // The font is handed to the printer only after the dialog is confirmed; a cancel leaves the
    // printer untouched.
    EXPECT_TRUE(printer.fonts.isEmpty());
    EXPECT_EQ(printer.endDocs, 0);
}

TEST_F(Commands, PrintDialogFailureIsReported)
{
    printerDialog.failure = QStringLiteral(u"プリンタがインストールされていません。");
    commands.Print(Item::clipboard(kText), QStringLiteral("abc"));
    EXPECT_EQ(ui.texts(), QStringList{*printerDialog.failure});
    EXPECT_TRUE(printer.fonts.isEmpty());
}

TEST_F(Commands, PrintRunsTheProgressWindowToTheEnd)
{
    // The number of copies comes from the dialog's answer, and each copy becomes a document of its
    // own.
    printerDialog.copies = 2;
    state.printFont = {QStringLiteral("IPAMincho"), 12, true, false, false, true, 255};
    commands.Print(Item::memoryOf(kText, 1), QStringLiteral(u"一行目\r\n二行目"));
    // The font is set once for the whole run, not again for the second copy.
    EXPECT_EQ(printer.fonts, QList<FontFields>{(FontFields{QStringLiteral("IPAMincho"), 12, true, false, false, true, 255})});
    const QStringList doc{QStringLiteral(u"一行目"), QStringLiteral(u"二行目")};
    EXPECT_EQ(printer.documents, (QList<QStringList>{doc, doc}));
    // One sound for two copies: it marks the end of the run, not of a document.
    EXPECT_EQ(sound.played, QStringList{QStringLiteral("/prog/media/tada.wav")});
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Commands, PrintSetupAsksWithContext2AndReportsAFailure)
{
    commands.PrintSetup();
    EXPECT_EQ(printerDialog.setups, QList<int>{2});
    // Confirming the set-up makes the chosen printer the default.
    EXPECT_EQ(printerDialog.defaultPrinter, printerDialog.chosenPrinter);
    printerDialog.failure = QStringLiteral(u"プリンタがインストールされていません。");
    commands.PrintSetup();
    // The command ran twice but only the failing call left a message, so a successful set-up is
    // silent.
    EXPECT_EQ(ui.texts(), QStringList{*printerDialog.failure});
}

TEST_F(Commands, FontDialogIsPresetFromTheRecord)
{
    state.displayFont = {QStringLiteral(u"ＭＳ ゴシック"), 11, true, true, false, true, 0x80000008u};
    // Applies to both calls below, so the requests can be examined without a font being stored.
    fontDialog.cancel = true;
    commands.ChooseFont(FontRole::Display, [this] { ++applied; });
    commands.ChooseFont(FontRole::Print, {});
    ASSERT_EQ(fontDialog.requests.size(), 2);
    const FontDialogRequest& d = fontDialog.requests[0];
    EXPECT_EQ(d.font, (FontFields{QStringLiteral(u"ＭＳ ゴシック"), 11, true, true, false, true, 0x80000008u}));
    // The role picks the list and the help page: the display font gets screen fonts and context 7,
    // the print font printer fonts and context 3.
    EXPECT_EQ(d.list, FontList::Screen);
    EXPECT_TRUE(d.effects);
    EXPECT_EQ(d.helpContext, 7);
    const FontDialogRequest& p = fontDialog.requests[1];
    EXPECT_EQ(p.font.name, QStringLiteral("System"));
    EXPECT_EQ(p.list, FontList::Printer);
    EXPECT_EQ(p.helpContext, 3);
    // Cancel after changes in the dialog writes nothing and applies nothing.
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Commands, ConfirmedFontIsRoundedWrittenInOrderAndApplied)
{
    // Halves go to the even neighbour, so 10.5 becomes 10 but 11.5 becomes 12. 0.3 would round to
    // 0 and is raised to 1, the smallest size stored.
    struct Case {
        double size;
        int16_t stored;
    } cases[] = {{10.5, 10}, {11.5, 12}, {9.4, 9}, {12, 12}, {0.3, 1}};
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison sees just the seven writes of this
        // confirmation.
        store.writes.clear();
        fontDialog.chosen = FontFields{QStringLiteral("IPAGothic"), c.size, true, false, true, false, 255};
        commands.ChooseFont(FontRole::Display, [this] { ++applied; });
        EXPECT_EQ(state.displayFont.size, c.stored) << c.size;
        // Compared as a list, so the order counts as well as the values. Booleans are written as 1
        // and 0, and the size is the rounded one.
        EXPECT_EQ(store.writes, (QStringList{
                                    QStringLiteral("Font/ChildFontName=IPAGothic"),
                                    QStringLiteral("Font/ChildFontSize=%1").arg(c.stored),
                                    QStringLiteral("Font/ChildFontBold=1"),
                                    QStringLiteral("Font/ChildFontItalic=0"),
                                    QStringLiteral("Font/ChildFontStrikethru=1"),
                                    QStringLiteral("Font/ChildFontUnderline=0"),
                                    QStringLiteral("Font/ChildColor=255"),
                                }));
    }
    EXPECT_EQ(applied, 5);
    // The busy state set while storing must be lifted again by the time the command returns.
    EXPECT_FALSE(ui.busy);
}

TEST_F(Commands, PrintFontChangesOnlyThePrintRecord)
{
    // A copy taken beforehand, to prove that the display record stays as it was.
    const FontSpec display = state.displayFont;
    fontDialog.chosen = FontFields{QStringLiteral("IPAMincho"), 14, false, true, false, false, 0xFF0000};
    // The callback is empty and the font is confirmed, so ChooseFont has to cope with having
    // nothing to call.
    commands.ChooseFont(FontRole::Print, {});
    EXPECT_EQ(state.printFont, (FontSpec{QStringLiteral("IPAMincho"), 14, false, true, false, false, 0xFF0000}));
    EXPECT_EQ(state.displayFont, display);
    EXPECT_EQ(store.writes.first(), QStringLiteral("Font/PrintFontName=IPAMincho"));
    // 0xFF0000 is stored in decimal, as 16711680.
    EXPECT_EQ(store.writes.last(), QStringLiteral("Font/PrintColor=16711680"));
}

TEST_F(Commands, AFailedWriteIsReportedOnceAndTheFontStillApplies)
{
    // All seven values would fail to be written, yet the user should see one message rather than
    // seven.
    store.readOnly = true;
    fontDialog.chosen = FontFields{QStringLiteral("IPAGothic"), 10, false, false, false, false, 255};
    commands.ChooseFont(FontRole::Display, [this] { ++applied; });
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral(u"設定を書き込めません。")});
    // The font takes effect for this session even though it could not be stored.
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(ui.busy);
}
