// The progress window with real widgets, offscreen.
#include "RecordingPrinter.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "WaitFor.h"
#include "core/AppState.h"
#include "core/Twips.h"
#include "platform/qt/TitleBar.h"
#include "print/frmPrint.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {
class ProgressWindow : public ::testing::Test {
public:
    AppState state;
    RecordingPrinter printer;
    RecordingUi ui;
    RecordingSoundPlayer sound;
    std::unique_ptr<frmPrint> w;

    void SetUp() override { state.folders.WindowsDir = QStringLiteral("/prog/"); }
    // Opens the window with the timer stopped, so each test ticks by hand.
    void open(const QString& text, int copies)
    {
        w = std::make_unique<frmPrint>(state, text, copies, printer, ui, sound);
        w->show();
        w->Timer1()->stop();
    }
    double f() const { return LayoutScale(w->font()); }
    QColor textColor(QWidget* l) const { return l->palette().color(QPalette::WindowText); }
    QColor fill(QWidget* l) const { return l->palette().color(QPalette::Window); }
};
} // namespace

TEST_F(ProgressWindow, LayoutAsDesigned)
{
    state.printFont = {QStringLiteral("IPAGothic"), 11, false, true, true, false, 0x80000008u};
    open(QStringLiteral("abc"), 3);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(u"印刷中 - (1部目/全3部)"));
    EXPECT_EQ(w->Label1()->text(), QStringLiteral(u"しばらくお待ち下さい。"));
    EXPECT_EQ(w->Command1()->text(), QStringLiteral(u"中止(&S)"));
    EXPECT_TRUE(w->Command1()->isDefault());
    EXPECT_EQ(w->Timer1()->interval(), 100);
    // The print font went to the printer at load.
    EXPECT_EQ(printer.fonts, QList<FontFields>{(FontFields{QStringLiteral("IPAGothic"), 11, false, true, true, false, 0x80000008u})});

    const double k = f();
    // The design's height; as wide as the design or as the title bar needs for the widest
    // caption of the run, whichever is wider, with the contents in the middle.
    const int width = std::max(Twips::toPixels(2895 * k), TitleBarWidth(PrintCaption(3, 3)));
    EXPECT_EQ(w->size(), QSize(width, Twips::toPixels(1575 * k)));
    const QRect track = w->Picture1()->geometry();
    EXPECT_EQ(track.size(), QSize(Twips::toPixels(2415 * k), Twips::toPixels(375 * k)));
    EXPECT_EQ(track.top(), Twips::toPixels(480 * k));
    EXPECT_NEAR(track.left(), width - track.right() - 1, 1);
    EXPECT_EQ(w->Label1()->pos(), QPoint(track.left(), Twips::toPixels(120 * k)));
    EXPECT_EQ(w->Picture2()->parentWidget(), w->Picture1());
    EXPECT_EQ(w->Picture2()->geometry(), QRect(0, 0, 1, Twips::toPixels(375 * k)));
    const QRect stop = w->Command1()->geometry();
    EXPECT_EQ(stop.size(), QSize(Twips::toPixels(1215 * k), Twips::toPixels(375 * k)));
    EXPECT_EQ(stop.top(), Twips::toPixels(1080 * k));
    EXPECT_NEAR(stop.left(), width - stop.right() - 1, 1);
    // The percentage twice at one place: blue in the track, white in the bar that clips it.
    EXPECT_EQ(w->Label2()->parentWidget(), w->Picture1());
    EXPECT_EQ(w->Label3()->parentWidget(), w->Picture2());
    EXPECT_EQ(w->Label2()->pos(), w->Label3()->pos());
    EXPECT_EQ(w->Label2()->pos(), QPoint(Twips::toPixels(1080 * k), Twips::toPixels(90 * k)));
    EXPECT_EQ(w->Label2()->text(), QStringLiteral("0%"));
    EXPECT_EQ(w->Label3()->text(), QStringLiteral("0%"));
    EXPECT_EQ(textColor(w->Label2()), QColor(0, 0, 255));
    EXPECT_EQ(textColor(w->Label3()), QColor(Qt::white));
    EXPECT_EQ(fill(w->Picture1()), QColor(Qt::white));
    EXPECT_EQ(fill(w->Picture2()), QColor(0, 0, 255));
    // Every text whole inside the window.
    for (QWidget* c : {static_cast<QWidget*>(w->Label1()), static_cast<QWidget*>(w->Command1())})
        EXPECT_TRUE(w->rect().contains(c->geometry())) << c->objectName().toStdString();
    EXPECT_GE(w->Label1()->width(), w->Label1()->sizeHint().width());
}

TEST_F(ProgressWindow, TheBarCoversThePercentageAndTurnsItWhite)
{
    open(QStringLiteral("0123456789"), 2);
    w->run().tick();
    EXPECT_EQ(w->Label2()->text(), QStringLiteral("50%"));
    EXPECT_EQ(w->Label3()->text(), QStringLiteral("50%"));
    EXPECT_EQ(w->Picture2()->width(), w->Picture1()->width() * 50 / 100);

    // In the picture of the track the text reads white left of the bar's edge and blue right of it.
    const QImage img = w->Picture1()->grab().toImage();
    const QRect text = w->Label2()->geometry();
    const int edge = w->Picture2()->width();
    ASSERT_LT(text.left(), edge);
    ASSERT_GT(text.right(), edge);
    int whiteInBar = 0, blueInTrack = 0, other = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            const QColor c = img.pixelColor(x * img.devicePixelRatio(), y * img.devicePixelRatio());
            const bool blue = c.blue() > 200 && c.red() < 60 && c.green() < 60;
            const bool white = c.red() > 200 && c.green() > 200 && c.blue() > 200;
            if (x < edge && white)
                ++whiteInBar;
            else if (x > edge && blue)
                ++blueInTrack;
            else if (!blue && !white && c.blue() < 150)
                ++other; // anything but the two colours and their blends
        }
    }
    EXPECT_GT(whiteInBar, 5);
    EXPECT_GT(blueInTrack, 5);
    EXPECT_EQ(other, 0);
}

TEST_F(ProgressWindow, StopButtonEscAndCloseBoxAllAskAtTheNextTick)
{
    enum How { Button, Esc, CloseBox };
    for (How how : {Button, Esc, CloseBox}) {
        printer = RecordingPrinter();
        ui.messages.clear();
        sound.played.clear();
        ui.answer = MsgResult::Yes;
        open(QStringLiteral("1\r\n2\r\n3\r\n4"), 1);
        w->run().tick();
        w->run().tick();
        if (how == Button)
            QTest::mouseClick(w->Command1(), Qt::LeftButton);
        else if (how == Esc)
            QTest::keyClick(w->Command1(), Qt::Key_Escape);
        else
            w->close();
        // Nothing happens until the next tick; the window stays.
        EXPECT_TRUE(w->isVisible()) << how;
        EXPECT_TRUE(w->run().StopRequested) << how;
        EXPECT_TRUE(ui.messages.isEmpty());
        w->run().tick();
        ASSERT_EQ(ui.messages.size(), 1) << how;
        EXPECT_EQ(ui.messages[0].text, QStringLiteral(u"印刷を中止してもよろしいですか？"));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(sound.played, QStringList{QStringLiteral("/prog/media/chord.wav")});
        EXPECT_FALSE(w->isVisible()) << how;
        EXPECT_EQ(printer.documents, QList<QStringList>{(QStringList{"1", "2"})}) << how;
    }
}

TEST_F(ProgressWindow, RunsOnItsTimerAndPlaysTheEndSound)
{
    open(QStringLiteral("a\r\nb"), 1);
    w->Timer1()->start();
    ASSERT_TRUE(waitFor([&] { return !w->isVisible(); }));
    EXPECT_EQ(printer.documents, QList<QStringList>{(QStringList{"a", "b"})});
    EXPECT_EQ(sound.played, QStringList{QStringLiteral("/prog/media/tada.wav")});
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(ProgressWindow, ALoadFailureIsReportedAndPrintingStillStarts)
{
    printer.refuseFont = true;
    w = std::make_unique<frmPrint>(state, QStringLiteral("a"), 1, printer, ui, sound);
    w->show();
    EXPECT_TRUE(w->Timer1()->isActive());
    ASSERT_TRUE(waitFor([&] { return !w->isVisible(); }));
    EXPECT_EQ(ui.texts().first(), printer.failure);
    EXPECT_EQ(printer.documents, QList<QStringList>{QStringList{"a"}});
    EXPECT_FALSE(ui.busy);
}

// A printer whose work grows with the line it is handed, as laying out and drawing does.
class DrawingPrinter : public RecordingPrinter {
public:
    void printLine(const QString& line) override
    {
        QThread::usleep(line.size() / 4);
        RecordingPrinter::printLine(line);
    }
};

TEST_F(ProgressWindow, EscIsAnsweredWhilePrintingAHugeLine)
{
    DrawingPrinter drawing;
    drawing.capacity = 500;
    ui.answer = MsgResult::Yes;
    const QString text(30'000'000, u'x');
    w = std::make_unique<frmPrint>(state, text, 1, drawing, ui, sound);
    w->show();
    QElapsedTimer clock;
    clock.start();
    // Esc a moment after the first tick began on the line.
    QTimer::singleShot(150, w.get(), [&] { QTest::keyClick(w.get(), Qt::Key_Escape); });
    // Only a bound against a window that hangs in the line.
    ASSERT_TRUE(waitFor([&] { return !ui.messages.isEmpty(); }, 60000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral(u"印刷を中止してもよろしいですか？"));
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(drawing.documents.size(), 1);
    EXPECT_TRUE(drawing.documents[0] == QStringList{text.left(500)}) << drawing.documents[0].value(0).size();
}

// A screen reader finds one progress bar whose value follows the print run, not two
// nameless boxes and the percentage read twice.
TEST_F(ProgressWindow, TheBarIsAProgressBarWithThePercentAsItsValue)
{
    open(QStringLiteral("0123456789"), 2);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w->Picture1());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral(u"印刷の進み具合"));
    EXPECT_EQ(bar->childCount(), 0);
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    EXPECT_EQ(value->currentValue().toInt(), 0);

    w->run().tick();
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(bar->text(QAccessible::Value), QStringLiteral("50%"));
    value->setCurrentValue(90); // the run alone moves it
    EXPECT_EQ(value->currentValue().toInt(), 50);
}
