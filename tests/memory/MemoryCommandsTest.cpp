/*
 * Checks copying, pasting, cutting, deleting and showing memories by driving MemoryCommands and
 * MemoryViewer against a fake clipboard and a recording UI. A test seeds the memory bank and the
 * clipboard, runs a command or shows an item, then reads back the bank, the clipboard, the widgets
 * and the recorded messages. Commands and viewer work on the same AppState, whose TodayForm picks
 * the format, so it has to be set before an item is built or shown. Item indexes 0 to 2 are the
 * clipboard's text, bitmap and metafile, and memory n has index n + 2.
 */
#include "FakeClipboard.h"
#include "RecordingUi.h"
#include "WmfBuilder.h"

#include "core/AppState.h"
#include "memory/MemoryCommands.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"

#include <QImage>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

namespace {
// One colour fills the whole image, so a test can identify a picture by reading pixel (0, 0).
// Format_RGB32 reads back with full alpha, as qRgb produces, so the two compare equal.
Picture bitmap(QRgb colour, int w = 4, int h = 3)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return Picture::fromImage(img);
}

QByteArray minimalWmf() { return WmfBuilder().rectangle(0, 0, 100, 50).build(); }

class Memory : public ::testing::Test {
protected:
    Memory()
    {
        pane = new TextPane(&picture3);
        image = new ImageBox(&picture3);
        viewer = std::make_unique<MemoryViewer>(state, clipboard, ui, ViewWidgets{pane, image, &picture3, &label5});
        commands = std::make_unique<MemoryCommands>(state, clipboard, ui, *viewer, *pane);
    }
    // An ItemIndex, or a memory number, in the current format.
    Item at(int index) const { return Item::fromIndex(index, state.currentFormat()); }
    // Names the memory directly: in the same format, memory(2) and at(4) reach the same one.
    Item memory(int n) const { return Item::memoryOf(state.currentFormat(), n); }
    // No window is shown here, so isVisible() would be false throughout; isVisibleTo() tells
    // whether the pane would appear if picture3 did.
    bool textShown() const { return pane->isVisibleTo(&picture3); }
    bool imageShown() const { return image->isVisibleTo(&picture3); }

    AppState state;
    FakeClipboard clipboard;
    RecordingUi ui;
    PicturePane picture3;
    QLabel label5;
    // Both are children of picture3, which deletes them; the raw pointers own nothing.
    TextPane* pane;
    ImageBox* image;
    // Declared after the state, the fakes and the widgets they work on, so these two are destroyed
    // first.
    std::unique_ptr<MemoryViewer> viewer;
    std::unique_ptr<MemoryCommands> commands;
};
} // namespace

TEST_F(Memory, CopyPutsTheMemoryOnTheClipboardAndKeepsOtherFormats)
{
    clipboard.bitmap = bitmap(qRgb(1, 2, 3));
    state.bank.setText(3, QStringLiteral(u"三番"));
    // Index 5 is memory 3 (5 - 2). The bitmap already on the clipboard has to survive the arrival
    // of the text.
    commands->CopyToClipboard(at(5));
    EXPECT_EQ(clipboard.text, QStringLiteral(u"三番"));
    EXPECT_FALSE(clipboard.bitmap.isEmpty());
    EXPECT_EQ(state.bank.text(3), QStringLiteral(u"三番"));

    // An empty memory leaves the clipboard alone.
    clipboard.setCalls = 0;
    commands->CopyToClipboard(at(6));
    EXPECT_EQ(clipboard.setCalls, 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Memory, CopyDoesNotRefreshTheView)
{
    clipboard.text = QStringLiteral("before");
    viewer->ShowItem(0);
    state.bank.setText(1, QStringLiteral("after"));
    // The pane is showing the clipboard at this moment, so a redisplay after the copy would have
    // replaced "before".
    commands->CopyToClipboard(at(3));
    EXPECT_EQ(pane->text(), QStringLiteral("before"));
}

TEST_F(Memory, PasteStoresACopyAndShowsTheMemory)
{
    // Set before at(4) runs, because at() reads the format from the state when it builds the item.
    state.TodayForm = kBitmap;
    clipboard.bitmap = bitmap(qRgb(9, 9, 9));
    // Black here against (9, 9, 9) on the clipboard, so the pixel check tells a replaced memory
    // from an untouched one.
    state.bank.setBitmap(2, bitmap(qRgb(0, 0, 0)));
    commands->PasteToMemory(at(4));
    ASSERT_TRUE(state.bank.bitmap(2).isBitmap());
    EXPECT_EQ(state.bank.bitmap(2).image().pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_TRUE(imageShown());
    EXPECT_FALSE(textShown());
    // A picture has no caret, and the indicator reads 0:0 for it.
    EXPECT_EQ(label5.text(), QStringLiteral("    0:    0"));

    // The memory's copy stays when the clipboard changes.
    clipboard.bitmap = bitmap(qRgb(200, 0, 0));
    EXPECT_EQ(state.bank.bitmap(2).image().pixel(0, 0), qRgb(9, 9, 9));
}

TEST_F(Memory, PasteWithoutDataOfTheFormatKeepsTheMemoryAndStillShowsIt)
{
    clipboard.bitmap = bitmap(qRgb(1, 1, 1)); // not text
    state.bank.setText(1, QStringLiteral("kept"));
    commands->PasteToMemory(at(3));
    EXPECT_EQ(state.bank.text(1), QStringLiteral("kept"));
    EXPECT_EQ(pane->text(), QStringLiteral("kept"));
    EXPECT_TRUE(textShown());
    EXPECT_EQ(label5.text(), QStringLiteral("    1:    1"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Memory, RefusedClipboardChangesNothingAndReportsOnce)
{
    state.bank.setText(4, QStringLiteral("mine"));
    clipboard.text = QStringLiteral("theirs");
    clipboard.refuse = true;

    commands->PasteToMemory(at(6));
    EXPECT_EQ(state.bank.text(4), QStringLiteral("mine"));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);

    // Emptied between commands, so that the next count belongs to one command alone.
    ui.messages.clear();
    commands->CopyToClipboard(at(6));
    EXPECT_EQ(ui.messages.size(), 1);

    ui.messages.clear();
    commands->DeleteItem(at(0));
    // The clear failed, and so did showing the clipboard, which reports on its own.
    EXPECT_EQ(ui.messages.size(), 1 + 1);
    clipboard.refuse = false;
    EXPECT_EQ(clipboard.text, QStringLiteral("theirs"));
}

// An allocation that fails inside the clipboard (a huge content) is one message in Japanese,
// never the library's English text, and no memory changes.
TEST_F(Memory, AnAllocationFailureIsOneJapaneseMessageAndChangesNothing)
{
    state.bank.setText(4, QStringLiteral("mine"));
    clipboard.text = QStringLiteral("theirs");
    clipboard.outOfMemory = true;
    // All three aim at memory 4 (index 6), so one set of checks after the call serves them all.
    const std::function<void()> commandsToTry[] = {
        [&] { commands->PasteToMemory(at(6)); },
        [&] { commands->CopyToClipboard(at(6)); },
        [&] { commands->CutMemory(at(6)); },
    };
    for (const auto& run : commandsToTry) {
        ui.messages.clear();
        run();
        // Matters most for the cut, which must not empty the memory when its text did not reach
        // the clipboard.
        EXPECT_EQ(state.bank.text(4), QStringLiteral("mine"));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral(u"メモリが足りないため、処理を完了できませんでした。"));
    }
    clipboard.outOfMemory = false;
    EXPECT_EQ(clipboard.text, QStringLiteral("theirs"));
}

TEST_F(Memory, CutMovesTheMemoryButKeepsItWhenTheCopyFailed)
{
    state.bank.setText(2, QStringLiteral("moving"));
    commands->CutMemory(memory(2));
    EXPECT_EQ(clipboard.text, QStringLiteral("moving"));
    EXPECT_TRUE(state.bank.text(2).isEmpty());
    EXPECT_TRUE(textShown());
    // The memory is shown after it was emptied, so the text pane is in view with nothing in it.
    EXPECT_EQ(pane->text(), QString());

    state.bank.setText(2, QStringLiteral("only copy"));
    clipboard.refuse = true;
    // Emptying depends on the copy having succeeded; otherwise the text would be gone from both
    // places. The memory is displayed even so.
    commands->CutMemory(memory(2));
    EXPECT_EQ(state.bank.text(2), QStringLiteral("only copy"));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(pane->text(), QStringLiteral("only copy"));
}

TEST_F(Memory, DeleteWorksOnTheCurrentFormatOrTheWholeClipboard)
{
    state.TodayForm = kText;
    state.bank.setText(1, QStringLiteral("t"));
    state.bank.setBitmap(1, bitmap(qRgb(5, 5, 5)));
    clipboard.text = QStringLiteral("c");
    clipboard.bitmap = bitmap(qRgb(7, 7, 7));

    // Index 3 in text format touches only the text of memory 1: its bitmap and the clipboard's
    // text stay.
    commands->DeleteItem(at(3));
    EXPECT_TRUE(state.bank.text(1).isEmpty());
    EXPECT_FALSE(state.bank.bitmap(1).isEmpty());
    EXPECT_TRUE(clipboard.text.has_value());

    // Clearing the clipboard in text format removes the bitmap too.
    commands->DeleteItem(at(0));
    EXPECT_FALSE(clipboard.text.has_value());
    EXPECT_TRUE(clipboard.bitmap.isEmpty());
    EXPECT_FALSE(state.bank.bitmap(1).isEmpty());
}

TEST_F(Memory, DeleteAllEmptiesOnlyTheCurrentFormatAndShowsTheClipboard)
{
    // Both formats of memories 1 to 9 are filled, so the later loop can tell emptying one format
    // from emptying the whole bank.
    for (int n = 1; n <= 9; ++n) {
        state.bank.setText(n, QStringLiteral("t"));
        state.bank.setBitmap(n, bitmap(qRgb(n, n, n)));
    }
    state.TodayForm = kBitmap;
    clipboard.bitmap = bitmap(qRgb(42, 42, 42));
    commands->DeleteAllMemories();
    for (int n = 1; n <= 9; ++n) {
        EXPECT_TRUE(state.bank.bitmap(n).isEmpty());
        EXPECT_EQ(state.bank.text(n), QStringLiteral("t"));
    }
    EXPECT_TRUE(imageShown());
    ASSERT_TRUE(image->picture().isBitmap());
    // The memories' colours ran from 1 to 9, so 42 can only have come from the clipboard.
    EXPECT_EQ(image->picture().image().pixel(0, 0), qRgb(42, 42, 42));
}

TEST_F(Memory, EmptyingABitmapMemoryLeavesItsCopyOnTheClipboard)
{
    state.TodayForm = kBitmap;
    state.bank.setBitmap(5, bitmap(qRgb(3, 4, 5)));
    commands->CopyToClipboard(at(7));
    // The clipboard must hold a picture of its own by now, one that outlives memory 5 (index 7).
    commands->DeleteItem(at(7));
    ASSERT_TRUE(clipboard.bitmap.isBitmap());
    EXPECT_EQ(clipboard.bitmap.image().pixel(0, 0), qRgb(3, 4, 5));
}

TEST_F(Memory, CopySelectionRedisplaysOnlyWhenThePaneShowedTheClipboard)
{
    clipboard.text = QStringLiteral("one\r\ntwo");
    viewer->ShowItem(0);
    // Offsets count the line break as two characters: "one" is 0 to 2, the break 3 and 4, so 5
    // with length 3 selects "two".
    pane->setSelection(5, 3);
    commands->CopySelection();
    EXPECT_EQ(clipboard.text, QStringLiteral("two"));
    EXPECT_EQ(pane->text(), QStringLiteral("two"));

    state.bank.setText(1, QStringLiteral("memory text"));
    viewer->ShowItem(3);
    pane->setSelection(0, 6);
    commands->CopySelection();
    EXPECT_EQ(clipboard.text, QStringLiteral("memory"));
    // The pane shows memory 1, not the clipboard, so the new clipboard text must not replace what
    // is in view.
    EXPECT_EQ(pane->text(), QStringLiteral("memory text"));

    // Nothing selected: nothing happens.
    clipboard.setCalls = 0;
    pane->setSelection(0, 0);
    commands->CopySelection();
    EXPECT_EQ(clipboard.setCalls, 0);
}

TEST_F(Memory, ShowItemPerItemAndFormat)
{
    // When text and image are both false, neither child covers picture3 and its own picture is
    // what is seen.
    struct Case {
        int format;
        int item;
        bool text;
        bool image;
        const char* caption;
    };
    state.bank.setMetafile(1, Picture::fromMetafile(WmfPicture::fromBytes(minimalWmf())));
    ASSERT_TRUE(state.bank.metafile(1).isMetafile());
    // Items 0 to 2 keep their own format although TodayForm says text; from 3 on TodayForm
    // decides. The last row is memory 3, which is empty, yet the image box is still the one shown.
    const Case cases[] = {
        {kText, 0, true, false, "    1:    1"},     // no clipboard text: empty pane
        {kText, 1, false, true, "    0:    0"},     // no clipboard bitmap: empty picture
        {kText, 2, false, false, "    0:    0"},
        {kMetafile, 3, false, false, "    0:    0"}, // metafile memory: the pane's own picture
        {kMetafile, 4, false, false, "    0:    0"}, // empty metafile memory: blank
        {kBitmap, 5, false, true, "    0:    0"},
    };
    for (const Case& c : cases) {
        state.TodayForm = int16_t(c.format);
        viewer->ShowItem(c.item);
        EXPECT_EQ(textShown(), c.text) << c.item;
        EXPECT_EQ(imageShown(), c.image) << c.item;
        EXPECT_EQ(label5.text(), QString::fromLatin1(c.caption)) << c.item;
    }
    state.TodayForm = kMetafile;
    viewer->ShowItem(3);
    EXPECT_TRUE(picture3.picture().isMetafile());
    // Going from a metafile to the clipboard bitmap has to drop the metafile from picture3, or it
    // would remain behind the image box.
    viewer->ShowItem(1);
    EXPECT_TRUE(picture3.picture().isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Memory, CommandButtonsChangeOnlyTheIndicator)
{
    state.bank.setText(1, QStringLiteral("abc"));
    viewer->ShowItem(3);
    // Planted so that it differs from the real caret position: the check below then proves that
    // index 15 rewrote the indicator and left the text alone.
    label5.setText(QStringLiteral("   4:    1"));
    viewer->ShowItem(15);
    EXPECT_EQ(pane->text(), QStringLiteral("abc"));
    EXPECT_EQ(label5.text(), QStringLiteral("    1:    1"));
}

TEST_F(Memory, PictureThatCannotBeReadKeepsTheViewAndReportsOnce)
{
    clipboard.text = QStringLiteral("shown");
    viewer->ShowItem(0);
    clipboard.bitmap = bitmap(qRgb(1, 1, 1));
    clipboard.badPicture = true;
    // The view does switch to the image box, which ends up empty, and the failure is reported
    // once.
    viewer->ShowItem(1);
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(imageShown());
    EXPECT_TRUE(image->picture().isEmpty());
}

TEST_F(Memory, CaretIndicatorFollowsTheSelectionStartOnlyWhenShown)
{
    state.bank.setText(1, QStringLiteral("ab\r\ncdef\r\nxyz"));
    viewer->ShowItem(3);
    pane->setSelection(8, -3); // right to left: its left end counts
    state.options.Cyaret = 0;
    viewer->UpdateCaretPosition();
    EXPECT_EQ(label5.text(), QStringLiteral("    1:    1"));

    state.options.Cyaret = 1;
    viewer->UpdateCaretPosition();
    EXPECT_EQ(label5.text(), QStringLiteral("    2:    2"));

    state.StatusBarSwitch = false;
    pane->setSelection(10, 0);
    viewer->UpdateCaretPosition();
    EXPECT_EQ(label5.text(), QStringLiteral("    2:    2"));
}
