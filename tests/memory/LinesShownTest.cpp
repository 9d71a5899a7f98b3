// Text as programs here write it (lines ending in LF alone) in the view as the main window
// has it: real widgets in a shown window, real key events, the indicator on, Ctrl+C a window
// shortcut for CopySelection.
#include "FakeClipboard.h"
#include "RecordingUi.h"

#include "core/AppState.h"
#include "memory/MemoryCommands.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LinesShown : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(420, 320);
        picture3 = new PicturePane(&window);
        picture3->setGeometry(0, 0, 420, 280);
        pane = new TextPane(picture3);
        pane->setGeometry(0, 0, 420, 280);
        image = new ImageBox(picture3);
        label5 = new QLabel(&window);
        label5->setGeometry(300, 290, 110, 24);
        viewer = std::make_unique<MemoryViewer>(state, clipboard, ui, ViewWidgets{pane, image, picture3, label5});
        commands = std::make_unique<MemoryCommands>(state, clipboard, ui, *viewer, *pane);
        QObject::connect(pane, &TextPane::keyReleased, [this] { viewer->UpdateCaretPosition(); });
        auto* copyS = new QAction(&window);
        copyS->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        window.addAction(copyS);
        QObject::connect(copyS, &QAction::triggered, [this] { commands->CopySelection(); });
        state.options.Cyaret = 1;
        state.TodayForm = kText;

        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        pane->setFocus();
        QApplication::processEvents();
    }

    void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(window.windowHandle(), k, m);
        QApplication::processEvents();
    }

    // Text memory 1 holding text, shown; the pane as drawn, without its caret.
    QImage shown(const QString& text)
    {
        state.bank.setText(1, text);
        viewer->ShowItem(3);
        pane->clearFocus();
        const QImage shot = pane->viewport()->grab().toImage();
        pane->setFocus();
        QApplication::processEvents();
        return shot;
    }

    QWidget window;
    AppState state;
    FakeClipboard clipboard;
    RecordingUi ui;
    PicturePane* picture3 = nullptr;
    TextPane* pane = nullptr;
    ImageBox* image = nullptr;
    QLabel* label5 = nullptr;
    std::unique_ptr<MemoryViewer> viewer;
    std::unique_ptr<MemoryCommands> commands;
};

// printf 'a\nb\nc': three lines, drawn as the same text with CR LF is, and Ctrl+End on row 3.
TEST_F(LinesShown, LfTextShowsItsLinesAndTheIndicatorCountsThem)
{
    const QImage crlf = shown(QStringLiteral("a\r\nb\r\nc"));
    const QImage lf = shown(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(lf, crlf);
    EXPECT_EQ(label5->text(), QStringLiteral("    1:    1"));

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* caption;
    } steps[] = {
        {Qt::Key_End, Qt::ControlModifier, "    2:    3"}, {Qt::Key_Up, Qt::NoModifier, "    2:    2"},
        {Qt::Key_Home, Qt::ControlModifier, "    1:    1"}, {Qt::Key_Down, Qt::NoModifier, "    1:    2"},
        {Qt::Key_End, Qt::NoModifier, "    2:    2"},      {Qt::Key_Right, Qt::NoModifier, "    1:    3"},
    };
    for (const Step& s : steps) {
        press(s.key, s.mods);
        EXPECT_EQ(label5->text(), QString::fromLatin1(s.caption)) << "after key " << s.key;
    }

    // A lone CR stays a mark: one line.
    EXPECT_NE(shown(QStringLiteral("a\rb\rc")), crlf);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(label5->text(), QStringLiteral("    6:    1"));
}

// Ctrl+C of a selection over lines gives the exact text, each break as it came; the memory
// and the pane keep theirs.
TEST_F(LinesShown, SelectionCopyIsTheExactText)
{
    const QString text = QStringLiteral("one\ntwo\r\nthree\rfour\nfive");
    shown(text);
    press(Qt::Key_Right);
    press(Qt::Key_Down, Qt::ShiftModifier, 2);
    press(Qt::Key_End, Qt::ShiftModifier);
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(clipboard.text.has_value());
    EXPECT_EQ(*clipboard.text, QStringLiteral("ne\ntwo\r\nthree\rfour\n"));
    EXPECT_EQ(state.bank.text(1), text);
    EXPECT_EQ(pane->text(), text);

    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(*clipboard.text, text);
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
