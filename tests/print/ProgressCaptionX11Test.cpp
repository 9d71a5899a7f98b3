// The progress window's caption under a real window manager: the whole caption shows in its
// title bar, as it does in a window wide enough for any caption.
#include "desktop/Desktop.h"
#include "RecordingPrinter.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "WaitFor.h"
#include "core/AppState.h"
#include "print/PrintRun.h"
#include "print/frmPrint.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMargins>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {
// The window manager's frame around the window, once it has one.
std::optional<QMargins> frameOf(const QWidget& w)
{
    const QMargins frame = desktop::Current().frameOf(QString::number(w.winId()));
    if (frame.isNull())
        return std::nullopt;
    return frame;
}

// Shows the window active under the window manager and grabs its title bar from the screen;
// a null image, with why in `why`, when it gets no title bar or does not become active.
QImage titleBarOf(QWidget& w, QString& why)
{
    w.show();
    std::optional<QMargins> frame;
    if (!waitFor([&] {
            frame = frameOf(w);
            return frame && frame->top() >= 10;
        }, 20000)) {
        why = QStringLiteral("no title bar in 20 s (frame %1)").arg(frame ? frame->top() : -1);
        return {};
    }
    // Active, as a user's click makes it: the window manager may let a new window of a
    // process that was not the last to take input wait behind the others, so it is asked.
    bool active = false;
    for (int attempt = 0; attempt < 3 && !active; ++attempt) {
        desktop::Current().activate(QString::number(w.winId()));
        active = waitFor([&] { return QApplication::activeWindow() == &w; }, 5000);
    }
    if (!active) {
        why = QStringLiteral("not active; the active window is %1")
                  .arg(desktop::Current().titleOf(desktop::Current().activeWindow()));
        return {};
    }
    waitFor([] { return false; }, 300); // the window manager draws the active title bar
    const QPoint at = w.mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x() - frame->left(), at.y() - frame->top(), w.width() + frame->left() + frame->right(), frame->top())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool sameColumn(const QImage& a, int xa, const QImage& b, int xb)
{
    for (int y = 0; y < a.height(); ++y) {
        if (a.pixel(xa, y) != b.pixel(xb, y))
            return false;
    }
    return true;
}

// The caption's picture in a title bar that holds it with room to spare: the columns in the
// middle of the bar that differ from the bar's empty part.
QImage captionIn(const QImage& wideBar)
{
    const int empty = wideBar.width() * 17 / 20; // right of the centred caption, left of the buttons
    int first = -1, last = -1;
    for (int x = wideBar.width() / 5; x < wideBar.width() * 4 / 5; ++x) {
        if (!sameColumn(wideBar, x, wideBar, empty)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return first < 0 ? QImage() : wideBar.copy(first, 0, last - first + 1, wideBar.height());
}

bool contains(const QImage& bar, const QImage& caption)
{
    if (caption.isNull() || caption.height() != bar.height())
        return false;
    for (int x = 0; x + caption.width() <= bar.width(); ++x) {
        bool all = true;
        for (int cx = 0; all && cx < caption.width(); ++cx)
            all = sameColumn(bar, x + cx, caption, cx);
        if (all)
            return true;
    }
    return false;
}
} // namespace

TEST(ProgressCaption, ShowsWholeBesideTheTitleButtons)
{
    PASTREL_SKIP_WITHOUT_DESKTOP();
    QTemporaryDir dir;
    const QString wmError = desktop::Current().startWindowManager(dir.filePath(QStringLiteral("wm")));
    ASSERT_TRUE(wmError.isEmpty()) << wmError.toStdString();
    struct Stop {
        ~Stop() { desktop::Current().stopWindowManager(); }
    } stop;

    for (int copies : {1, 2, 12, 999}) {
        SCOPED_TRACE(copies);
        AppState state;
        state.SoundSwitch = false;
        RecordingPrinter printer;
        RecordingUi ui;
        RecordingSoundPlayer sound;
        frmPrint w(state, QStringLiteral("a"), copies, printer, ui, sound);
        w.Timer1()->stop();
        // The widest caption of the run: the last copy.
        const QString caption = PrintCaption(copies, copies);
        w.setWindowTitle(caption);

        QDialog wide(nullptr, w.windowFlags());
        wide.setWindowTitle(caption);
        wide.setFixedSize(1000, 60);
        QString why;
        const QImage room = titleBarOf(wide, why);
        ASSERT_FALSE(room.isNull()) << "the wide window: " << why.toStdString();
        wide.hide();
        const QImage shown = captionIn(room);
        ASSERT_FALSE(shown.isNull()) << "no caption found in the wide title bar";

        const QImage bar = titleBarOf(w, why);
        ASSERT_FALSE(bar.isNull()) << "the progress window: " << why.toStdString();
        EXPECT_TRUE(contains(bar, shown)) << "the caption is cut in a window " << w.width() << " wide";
        w.hide();
    }
}
