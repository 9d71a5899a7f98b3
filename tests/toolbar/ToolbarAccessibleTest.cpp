// The strip as a screen reader sees it, through Qt's accessibility interfaces, offscreen.
#include "MouseMoves.h"
#include "RecordingToolbarHost.h"
#include "ToolTables.h"
#include "toolbar/ToolbarAccessible.h"
#include "toolbar/ToolbarStrip.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Separators, buttons left out and a changed order: the children follow the strip.
const QString kOrder = QStringLiteral("2,0,98,5,3,98,12,99");

// Each test gets its own strip, shown at 700 by 33 pixels, and reads it through iface. The host's
// two callbacks lead back into the strip, so ApplyCurrentFormat and ClearHint change what is
// displayed as well as being logged.
class StripAccessible : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be in place before the interface is asked for, because Qt keeps the
        // interface it first creates for an object.
        QAccessible::installFactory(&ToolbarAccessibleFactory);
        state.toolbarOrder = orderFrom(kOrder);
        // With all three formats on the clipboard, no paste or clear is refused for lack of data.
        host.clipboardFormats = {1, 2, 3};
        strip = std::make_unique<ToolbarStrip>(state, host);
        // Both callbacks look up strip when they run, so they are set only once it exists.
        host.showCurrentFormat = [this](int f) { strip->showCurrentFormat(f); };
        host.hideNameLabel = [this] { strip->hideNameLabel(); };
        strip->resize(700, 33);
        strip->LayoutToolbar();
        strip->show();
        // Qt's accessibility cache owns the interface, so the fixture keeps a plain pointer and
        // never deletes it.
        iface = QAccessible::queryAccessibleInterface(strip.get());
        ASSERT_NE(iface, nullptr);
        // Dropping what the setup logged lets a test compare the whole log with its own calls.
        host.log.clear();
    }
    void TearDown() override
    {
        // The strip goes while the fixture is still complete, and Qt discards its interface along
        // with it; iface must not be used after this. Removing the factory keeps it from serving
        // later tests in the same program.
        strip.reset();
        QAccessible::removeFactory(&ToolbarAccessibleFactory);
    }
    // Searches the current children by name, since a button's index changes with the order. An
    // item that is not on the strip gives null, and if two buttons shared a name the first would
    // be returned.
    QAccessibleInterface* buttonFor(int item) const
    {
        for (int k = 0; k < iface->childCount(); ++k) {
            if (iface->child(k)->text(QAccessible::Name) == state.ToolNames[item])
                return iface->child(k);
        }
        return nullptr;
    }

    AppState state;
    // The host keeps a reference to state, and the strip is built from both, so this order of
    // declaration makes the strip go first and state last.
    RecordingToolbarHost host{state};
    std::unique_ptr<ToolbarStrip> strip;
    QAccessibleInterface* iface = nullptr;
};

// The order 2,0,98,5,3,98,12,99 must give five children, 2, 0, 5, 3 and 12, with the two
// separators and the end mark taking no index.
TEST_F(StripAccessible, ChildrenAreTheShownButtonsInTheStripsOrder)
{
    // Qt supplies the name of its standard press action; the other names belong to the toolbar.
    const QString press = QAccessibleActionInterface::pressAction();
    const struct {
        int item;
        QStringList actions;
    } expected[] = {
        {2, {press, QStringLiteral("clearClipboard")}},
        {0, {press, QStringLiteral("clearClipboard")}},
        {5, {press, QStringLiteral("paste"), QStringLiteral("delete")}},
        {3, {press, QStringLiteral("paste"), QStringLiteral("delete")}},
        {12, {press}},
    };
    EXPECT_EQ(iface->role(), QAccessible::ToolBar);
    ASSERT_EQ(iface->childCount(), int(std::size(expected))) << "no separators, no name label";
    for (int k = 0; k < int(std::size(expected)); ++k) {
        SCOPED_TRACE(k);
        QAccessibleInterface* b = iface->child(k);
        ASSERT_NE(b, nullptr);
        const int item = expected[k].item;
        EXPECT_EQ(b->role(), QAccessible::PushButton);
        EXPECT_EQ(b->text(QAccessible::Name), state.ToolNames[item]);
        EXPECT_EQ(b->text(QAccessible::Description), state.ToolHints[item]);
        EXPECT_FALSE(b->text(QAccessible::Name).isEmpty());
        ASSERT_NE(b->actionInterface(), nullptr);
        EXPECT_EQ(b->actionInterface()->actionNames(), expected[k].actions);
        // Parent and index have to agree in both directions, as screen readers walk the tree both
        // ways.
        EXPECT_EQ(b->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(b), k);
        // Accessible rectangles are in screen coordinates while geometry() is relative to the
        // strip, hence the mapping of the corner.
        const QRect face = strip->Image1(item)->geometry();
        EXPECT_EQ(b->rect(), QRect(strip->mapToGlobal(face.topLeft()), face.size()));
        // The hit test must return the very same interface object, not just one with equal
        // contents.
        EXPECT_EQ(iface->childAt(b->rect().center().x(), b->rect().center().y()), b);
    }
}

// The last field lists the host calls expected once hint traffic is filtered out; the mouse button
// is used for the comparison click.
struct ActionCase {
    const char* name;
    int item;
    const char* action;
    Qt::MouseButton button; // the click it stands for
    QStringList actions;
};
class StripActionTest : public StripAccessible, public ::testing::WithParamInterface<ActionCase> {};

// Each action runs what the click runs, hints and ShowItem included, call for call.
TEST_P(StripActionTest, ActionIsTheClick)
{
    const ActionCase& c = GetParam();
    // Memory 3 is empty, so its copy must be refused while its paste still goes ahead.
    host.emptyMemories = {3};
    // Kept because the cases on button 2 change the format, and the click has to start from the
    // same state as the action did.
    const int16_t todayForm = state.TodayForm;
    // The word Press in the table is a placeholder for whatever name Qt gives its press action.
    const QString action = QString::fromLatin1(c.action) == u"Press" ? QAccessibleActionInterface::pressAction()
                                                                     : QString::fromLatin1(c.action);
    QAccessibleInterface* b = buttonFor(c.item);
    ASSERT_NE(b, nullptr);
    b->actionInterface()->doAction(action);
    // Copied before the log is cleared, with the hint calls still in it.
    const QStringList byAction = host.log;
    EXPECT_EQ(host.actions(), c.actions);
    EXPECT_FALSE(strip->ToolPressActive());

    host.log.clear();
    host.hintText.clear();
    // Setting the field alone leaves the faces as they were, so the strip is told to redraw them
    // as well.
    state.TodayForm = todayForm;
    strip->showCurrentFormat(todayForm);
    const QPoint at = strip->Image1(c.item)->geometry().center();
    // A real click follows a hover, which sets the hint and shows the item; the action must log
    // those calls too.
    sendMouseMove(strip.get(), at);
    QTest::mousePress(strip.get(), c.button, {}, at);
    QTest::mouseRelease(strip.get(), c.button, {}, at);
    EXPECT_EQ(byAction, host.log);
}

// In clear_clipboard the right press first selects format 2 and the release then deletes it, which
// is why two calls are expected from one action.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripActionTest,
    ::testing::Values(
        ActionCase{"copy", 5, "Press", Qt::LeftButton, {QStringLiteral("CopyToClipboard 5")}},
        ActionCase{"paste", 5, "paste", Qt::RightButton, {QStringLiteral("PasteToMemory 5")}},
        ActionCase{"paste_into_empty", 3, "paste", Qt::RightButton, {QStringLiteral("PasteToMemory 3")}},
        ActionCase{"delete", 5, "delete", Qt::MiddleButton, {QStringLiteral("DeleteItem 5")}},
        ActionCase{"copy_empty_does_nothing", 3, "Press", Qt::LeftButton, {}},
        ActionCase{"command", 12, "Press", Qt::LeftButton, {QStringLiteral("runCommand 12")}},
        ActionCase{"choose_format", 2, "Press", Qt::LeftButton, {QStringLiteral("setTodayForm 2")}},
        ActionCase{"clear_clipboard", 2, "clearClipboard", Qt::RightButton,
                   {QStringLiteral("setTodayForm 2"), QStringLiteral("DeleteItem 2")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first name belongs to no button; the second exists on memories but is not offered by command
// 12. Neither may leave even a hint call in the log, whereas with the menus off only the acting
// calls are ruled out.
TEST_F(StripAccessible, NothingActsWhileTheMenusAreOffNorForAnUnknownAction)
{
    buttonFor(5)->actionInterface()->doAction(QStringLiteral("deleteAll"));
    buttonFor(12)->actionInterface()->doAction(QStringLiteral("paste"));
    EXPECT_EQ(host.log, QStringList());
    host.menus = false;
    buttonFor(5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(host.actions(), QStringList());
}

TEST_F(StripAccessible, FormatButtonsReportTheCurrentFormat)
{
    // The checks below rely on the format a fresh AppState starts with.
    ASSERT_EQ(state.TodayForm, 0);
    EXPECT_TRUE(buttonFor(0)->state().checkable);
    EXPECT_TRUE(buttonFor(0)->state().checked);
    EXPECT_FALSE(buttonFor(2)->state().checked);
    EXPECT_FALSE(buttonFor(5)->state().checkable);

    // Pressing goes through the host to TodayForm, and a state read afterwards has to reflect it.
    buttonFor(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(buttonFor(2)->state().checked);
    EXPECT_FALSE(buttonFor(0)->state().checked);
}

TEST_F(StripAccessible, ChildrenFollowANewArrangement)
{
    // Held across both kinds of relayout below, to show that the pointer stays usable.
    QAccessibleInterface* memory5 = buttonFor(5);
    state.toolbarOrder = orderFrom(QStringLiteral("3,5,98,13,99"));
    strip->relayout();
    ASSERT_EQ(iface->childCount(), 3);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), state.ToolNames[3]);
    EXPECT_EQ(iface->child(1), memory5) << "one interface per button, kept across layouts";
    EXPECT_EQ(iface->child(2)->text(QAccessible::Name), state.ToolNames[13]);
    EXPECT_EQ(iface->indexOfChild(buttonFor(3)), 0);

    // The interface obtained earlier must give the new name, so a name cached at creation would
    // fail here.
    state.ToolNames[5] = QStringLiteral(u"メモリ五");
    strip->relayout();
    EXPECT_EQ(memory5->text(QAccessible::Name), QStringLiteral(u"メモリ五"));

    // A button taken off the strip is no child any more.
    state.toolbarOrder = orderFrom(QStringLiteral("3,99"));
    // The old interface can still be passed in, but the strip no longer finds it and answers -1.
    strip->relayout();
    EXPECT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->indexOfChild(memory5), -1);
}
} // namespace
