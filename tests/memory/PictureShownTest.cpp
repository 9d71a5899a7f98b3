// While a picture is shown the hidden text pane takes no keys: real widgets in a shown window,
// real key events delivered the way the platform delivers them (to the window, which hands
// them to its focus widget and its shortcuts).
#include "FakeClipboard.h"
#include "RecordingUi.h"
#include "WmfBuilder.h"

#include "core/AppState.h"
#include "memory/MemoryCommands.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
constexpr char kPictureCaption[] = "    0:    0";

Picture bitmap()
{
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(qRgb(0, 90, 200));
    return Picture::fromImage(img);
}
Picture metafile() { return Picture::fromMetafile(WmfPicture::fromBytes(WmfBuilder().rectangle(0, 0, 100, 50).build())); }

// The view as the main window has it: Text1 and Image5 inside Picture3, the indicator beside,
// the pane's events on UpdateCaretPosition, and Ctrl+C a window shortcut for CopySelection.
class PictureShown : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(420, 320);
        picture3 = new PicturePane(&window);
        picture3->setGeometry(0, 0, 420, 280);
        pane = new TextPane(picture3);
        pane->setGeometry(0, 0, 420, 280);
        image = new ImageBox(picture3);
        label5 = new QLabel(QString::fromLatin1(kPictureCaption), &window);
        label5->setGeometry(300, 290, 110, 24);
        viewer = std::make_unique<MemoryViewer>(state, clipboard, ui, ViewWidgets{pane, image, picture3, label5});
        commands = std::make_unique<MemoryCommands>(state, clipboard, ui, *viewer, *pane);
        QObject::connect(pane, &TextPane::keyReleased, [this] { viewer->UpdateCaretPosition(); });
        QObject::connect(pane, &TextPane::mouseReleased, [this] { viewer->UpdateCaretPosition(); });
        QObject::connect(pane, &TextPane::focusReceived, [this] { viewer->UpdateCaretPosition(); });
        copyS = new QAction(&window);
        copyS->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        window.addAction(copyS);
        QObject::connect(copyS, &QAction::triggered, [this] { commands->CopySelection(); });
        state.options.Cyaret = 1;

        state.bank.setText(1, QStringLiteral("first line\r\nsecond line\r\nthird"));
        state.bank.setBitmap(1, bitmap());
        state.bank.setMetafile(1, metafile());
        clipboard.bitmap = bitmap();
        clipboard.metafile = metafile();

        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        pane->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), pane);
    }

    // A key as the user presses it: through the window, to whoever has the focus.
    void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), k, m);
        QApplication::processEvents();
    }

    // Text memory 1 shown, with the caret moved by keys to a selection in its second line.
    void showTextWithSelection()
    {
        state.TodayForm = kText;
        viewer->ShowItem(3);
        press(Qt::Key_Down);
        press(Qt::Key_Right);
        press(Qt::Key_Right, Qt::ShiftModifier);
        press(Qt::Key_Right, Qt::ShiftModifier);
        ASSERT_EQ(pane->selectedText(), QStringLiteral("ec"));
        ASSERT_EQ(label5->text(), QStringLiteral("    2:    2"));
    }

    QWidget window;
    AppState state;
    FakeClipboard clipboard;
    RecordingUi ui;
    PicturePane* picture3 = nullptr;
    TextPane* pane = nullptr;
    ImageBox* image = nullptr;
    QLabel* label5 = nullptr;
    QAction* copyS = nullptr;
    std::unique_ptr<MemoryViewer> viewer;
    std::unique_ptr<MemoryCommands> commands;
};

const struct Shown {
    const char* what;
    ClipFormat format;
    int item;
} kPictures[] = {
    {"bitmap memory 1", kBitmap, 3},
    {"clipboard bitmap", kText, 1},
    {"metafile memory 1", kMetafile, 3},
    {"clipboard metafile", kText, 2},
};

const struct Key {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
} kKeys[] = {
    {"Right", Qt::Key_Right, Qt::NoModifier},
    {"Left", Qt::Key_Left, Qt::NoModifier},
    {"Down", Qt::Key_Down, Qt::NoModifier},
    {"Up", Qt::Key_Up, Qt::NoModifier},
    {"Home", Qt::Key_Home, Qt::NoModifier},
    {"End", Qt::Key_End, Qt::NoModifier},
    {"Shift+End", Qt::Key_End, Qt::ShiftModifier},
    {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier},
    {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
    {"PageDown", Qt::Key_PageDown, Qt::NoModifier},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
    {"Delete", Qt::Key_Delete, Qt::NoModifier},
};
} // namespace

TEST_F(PictureShown, TheHiddenPaneTakesNoKeysAndTheIndicatorKeepsItsPictureValue)
{
    for (const Shown& s : kPictures) {
        SCOPED_TRACE(s.what);
        showTextWithSelection();
        state.TodayForm = s.format;
        viewer->ShowItem(s.item);
        ASSERT_FALSE(pane->isVisibleTo(picture3));
        ASSERT_EQ(label5->text().toStdString(), kPictureCaption);
        for (const Key& k : kKeys) {
            press(k.key, k.mods);
            EXPECT_EQ(pane->selectionStart(), 13) << k.what;
            EXPECT_EQ(pane->cursorPosition(), 15) << k.what;
            EXPECT_EQ(pane->text(), QStringLiteral("first line\r\nsecond line\r\nthird")) << k.what;
            EXPECT_EQ(label5->text().toStdString(), kPictureCaption) << k.what;
        }
        // Whatever Qt does with the focus of a hidden widget, the pane does not keep it.
        EXPECT_NE(QApplication::focusWidget(), pane);
    }
}

TEST_F(PictureShown, CtrlCCopiesNothingFromTheHiddenPane)
{
    for (const Shown& s : kPictures) {
        SCOPED_TRACE(s.what);
        clipboard.text = QStringLiteral("on the clipboard");
        showTextWithSelection();
        state.TodayForm = s.format;
        viewer->ShowItem(s.item);
        clipboard.setCalls = 0;
        press(Qt::Key_C, Qt::ControlModifier);
        // The menu command itself refuses too, however it is reached.
        commands->CopySelection();
        EXPECT_EQ(clipboard.setCalls, 0);
        EXPECT_EQ(clipboard.text, QStringLiteral("on the clipboard"));
        EXPECT_EQ(label5->text().toStdString(), kPictureCaption);
        EXPECT_TRUE(ui.messages.isEmpty());
    }

    // With text shown, Ctrl+C copies the selection as before.
    showTextWithSelection();
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text, QStringLiteral("ec"));
}

// The pane keeps its text and selection while hidden, and takes keys again once text is shown.
TEST_F(PictureShown, TextShownAgainHasItsPaneAndItsKeysBack)
{
    showTextWithSelection();
    state.TodayForm = kBitmap;
    viewer->ShowItem(3);
    press(Qt::Key_End, Qt::ShiftModifier);

    // A clipboard that refuses leaves the pane's last text in view, selection and all.
    clipboard.refuse = true;
    viewer->ShowItem(0);
    clipboard.refuse = false;
    ui.messages.clear();
    EXPECT_TRUE(pane->isVisibleTo(picture3));
    EXPECT_EQ(pane->selectedText(), QStringLiteral("ec"));
    EXPECT_EQ(QApplication::focusWidget(), pane);
    press(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(pane->selectedText(), QStringLiteral("econd line"));
    EXPECT_EQ(label5->text(), QStringLiteral("    2:    2"));
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text, QStringLiteral("econd line"));

    // A text memory shown afresh: caret at the start, and the keys move it.
    state.TodayForm = kText;
    viewer->ShowItem(3);
    EXPECT_EQ(label5->text(), QStringLiteral("    1:    1"));
    press(Qt::Key_End);
    EXPECT_EQ(pane->cursorPosition(), 10);
    EXPECT_EQ(label5->text(), QStringLiteral("   11:    1"));
}

// The 表示 menu driven from the keyboard, as a user goes from a text to a picture and back: the
// menu bar takes the focus while it is open and gives it back to where it was; after the text
// is shown again, the keys move its caret without a click.
TEST(PictureShownByMenu, KeysReachTheTextShownAgain)
{
    AppState state;
    FakeClipboard clipboard;
    RecordingUi ui;
    QMainWindow window;
    auto* picture3 = new PicturePane;
    window.setCentralWidget(picture3);
    auto* pane = new TextPane(picture3);
    pane->setGeometry(0, 0, 400, 250);
    auto* image = new ImageBox(picture3);
    QLabel label5;
    MemoryViewer viewer(state, clipboard, ui, ViewWidgets{pane, image, picture3, &label5});
    QMenu* view = window.menuBar()->addMenu(QStringLiteral(u"表示(&H)"));
    view->addAction(QStringLiteral(u"１(&1)"), [&] {
        state.TodayForm = kText;
        viewer.ShowItem(3);
    });
    view->addAction(QStringLiteral(u"４(&4)"), [&] {
        state.TodayForm = kBitmap;
        viewer.ShowItem(6);
    });
    state.bank.setText(1, QStringLiteral("first line\r\nsecond"));
    state.bank.setBitmap(4, bitmap());
    window.resize(420, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto press = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), k, m);
        QApplication::processEvents();
    };
    const auto choose = [&](Qt::Key digit) {
        press(Qt::Key_H, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 2000));
        QTest::keyClick(view, digit);
        QApplication::processEvents();
    };

    choose(Qt::Key_1);
    pane->setFocus();
    press(Qt::Key_End);
    ASSERT_EQ(pane->cursorPosition(), 10);

    choose(Qt::Key_4);
    ASSERT_FALSE(pane->isVisibleTo(picture3));
    press(Qt::Key_Down);
    EXPECT_EQ(pane->cursorPosition(), 10);

    choose(Qt::Key_1);
    ASSERT_TRUE(pane->isVisibleTo(picture3));
    press(Qt::Key_Down);
    press(Qt::Key_End);
    EXPECT_EQ(pane->cursorPosition(), 18);
}
