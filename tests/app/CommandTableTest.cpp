// Every menu entry and toolbar command button and the command it runs.
#include "app/MenuTable.h"
#include "platform/ClipFormat.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {
using C = CommandId;

// An entry expected in the menu table. A row that gives no key expects an empty shortcut, so an
// entry that gains one fails the comparison.
struct Row {
    const char* name;
    Command command;
    QKeySequence key = {};
};

// Base "mnuEditCut" with 3 gives "mnuEditCut3".
QString numberedName(const char* base, int n) { return QString::fromLatin1(base) + QString::number(n); }
} // namespace

TEST(CommandTable, EveryMenuEntryRunsItsCommand)
{
    QList<Row> rows = {
        {"mnuFileText", {C::SetFormat, kText}},
        {"mnuFileBmp", {C::SetFormat, kBitmap}},
        {"mnuFileWmf", {C::SetFormat, kMetafile}},
        {"mnuHyoujiC", {C::ShowClipboard}},
        {"mnuPrint", {C::Print}, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"mnuPrintSet", {C::PrintSetup}},
        {"mnuPrintFont", {C::PrintFont}},
        {"mnuExit", {C::Exit}},
        {"mnuEditCopyS", {C::CopySelection}, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"mnuEditDelA", {C::DeleteAll}, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {"mnuEditClip", {C::ClearClipboard}},
        {"mnuSetToolC", {C::ToggleToolbar}},
        {"mnuSetStatasC", {C::ToggleStatusBar}},
        {"mnuSetWavC", {C::ToggleSound}},
        {"mnuSetTool", {C::ToolbarSettings}},
        {"mnuSetWav", {C::SoundSettings}},
        {"mnuSetFont", {C::DisplayFont}},
        {"mnuSetOther", {C::OtherSettings}},
        {"mnuHelpTop", {C::HelpContents}, QKeySequence(Qt::Key_F1)},
        {"mnuHelpKey", {C::HelpKeyword}, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {"mnuHelpBeginer", {C::HelpOnHelp}},
        {"mnuHelpAbout", {C::About}, QKeySequence(Qt::Key_F2)},
    };
    // Keyed by entry name, so a name listed twice above would silently keep only its last row.
    QMap<QString, Row> expected;
    for (const Row& r : rows)
        expected.insert(QString::fromLatin1(r.name), r);
    // Five families of nine join the 22 rows above: 67 names in all. The number in the name is
    // also the command's argument, and none of these entries may have a shortcut.
    for (auto [base, id] : {std::pair{"mnuHyouji", C::ShowMemory}, std::pair{"mnuEditCut", C::CutMemory},
                            std::pair{"mnuEditCopy", C::CopyMemory}, std::pair{"mnuEditPasto", C::PasteMemory},
                            std::pair{"mnuEditDel", C::DeleteMemory}}) {
        for (int n = 1; n <= 9; ++n)
            expected.insert(numberedName(base, n), Row{base, {id, n}});
    }

    QSet<QString> seen;
    // Bound by reference, because the address of the entry is compared with what MenuEntryFor
    // returns; a copy would never match.
    for (const MenuEntry& e : MenuTable()) {
        if (e.kind != MenuEntry::Kind::Command && e.kind != MenuEntry::Kind::Toggle)
            continue;
        SCOPED_TRACE(e.name.toStdString());
        // Stops the test here, as value() would return a default Row for an unknown name and the
        // checks after it would mean nothing.
        ASSERT_TRUE(expected.contains(e.name)) << "unexpected entry";
        const Row& r = expected.value(e.name);
        EXPECT_TRUE(e.command == r.command);
        EXPECT_EQ(e.key, r.key);
        EXPECT_FALSE(seen.contains(e.name)) << "twice";
        seen.insert(e.name);
        // Each command has one entry, the one the toolbar's buttons reach too.
        EXPECT_EQ(MenuEntryFor(e.command), &e);
    }
    // Each seen name was found in the expected ones, so equal counts prove that none is missing
    // from the table.
    EXPECT_EQ(seen.size(), expected.size());
}

// Follows each button number to its command and from there to the menu entry, whose name must
// match.
TEST(CommandTable, ToolbarCommandButtonsRunTheirMenuCommands)
{
    const std::pair<int, const char*> buttons[] = {
        {12, "mnuPrint"},   {13, "mnuPrintSet"}, {14, "mnuPrintFont"}, {15, "mnuExit"},    {16, "mnuSetTool"},
        {17, "mnuSetWav"},  {18, "mnuSetFont"},  {19, "mnuSetOther"},  {20, "mnuHelpTop"},
    };
    for (const auto& [item, name] : buttons) {
        const std::optional<Command> c = CommandForButton(item);
        // An empty optional must not be dereferenced below, hence the assertion.
        ASSERT_TRUE(c) << item;
        const MenuEntry* e = MenuEntryFor(*c);
        ASSERT_NE(e, nullptr) << item;
        EXPECT_EQ(e->name, QString::fromLatin1(name)) << item;
        EXPECT_TRUE(e->clearsHint) << item;
    }
    // 11 and 21 lie just outside the command buttons 12 to 20.
    for (int item : {-1, 0, 2, 3, 11, 21})
        EXPECT_FALSE(CommandForButton(item)) << item;
}
