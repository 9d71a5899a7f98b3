/*
 * Shows the title while the program starts and hands control back once both of its timers are
 * done. The constructor sizes and centres the window, then starts both timers. The short one runs
 * the start-up work from the event loop, and the long one only measures the minimum display time.
 * Both end in oneDone, where whichever comes second closes the window and calls finishStartup_, so
 * slow work prolongs the title and quick work never shortens it.
 */
#include "app/frmStart.h"
#include "help/ProgramIcon.h"

#include "core/SkipReport.h"
#include "core/Twips.h"
#include "platform/Ui.h"
#include "platform/WindowPlacement.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {
// Design sizes in twips.
constexpr double kWidth = 4815, kHeight = 3975;
constexpr double kImageLeft = 120, kImageTop = 180, kImageWidth = 4575, kImageHeight = 2325;

Qt::WindowFlags titleFlags(Ui& ui)
{
    const Qt::WindowFlags flags = Qt::SplashScreen | Qt::FramelessWindowHint;
    return ui.placement().keepsOnTop() ? flags | Qt::WindowStaysOnTopHint : flags;
}
} // namespace

frmStart::frmStart(Ui& ui, std::function<void()> runStartupWork, std::function<void()> finishStartup,
                   QWidget* parent)
    : QWidget(parent, titleFlags(ui)),
      runStartupWork_(std::move(runStartupWork)), finishStartup_(std::move(finishStartup)),
      timer1_(new QTimer(this)), timer2_(new QTimer(this))
{
    setObjectName(QStringLiteral("frmStart"));
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    // Painted, without widgets: a screen reader learns what it is from its name alone.
    setAccessibleName(QStringLiteral("Pastrel"));
    setAccessibleDescription(QStringLiteral(u"起動しています。しばらくお待ち下さい。"));
    SkipReport r(ui);
    // A failure here is skipped and reported only after both timers have started, so the start
    // goes on even if the window could not be placed.
    r.step([&] {
        scale_ = LayoutScale(font());
        const double w = kImageWidth * scale_;
        // The height follows from the scaled width, which keeps the picture's proportions. At
        // scale 1 it lies at (8, 12) and measures 305 x 155 pixels in a window of 321 x 265.
        image_ = Twips::toPixels(kImageLeft * scale_, kImageTop * scale_, w, w * kImageHeight / kImageWidth);
        const double ww = std::round(kWidth * scale_), wh = std::round(kHeight * scale_);
        ui.placement().place(*this, QRect(Twips::toPixels(CenteredLeft(ww)), Twips::toPixels(CenteredTop(wh)),
                                          Twips::toPixels(ww), Twips::toPixels(wh)));
    });
    timer1_->setInterval(1000);
    // A coarse timer may fire up to 5 % early; the title stays a full second.
    timer1_->setTimerType(Qt::PreciseTimer);
    timer2_->setInterval(1);
    connect(timer1_, &QTimer::timeout, this, &frmStart::timer1Tick);
    connect(timer2_, &QTimer::timeout, this, &frmStart::timer2Tick);
    splashTimersDone_ = 0;
    timer1_->start();
    timer2_->start();
    r.report();
}

void frmStart::timer2Tick()
{
    // Stopped before the work begins: the timer repeats, and an event loop run inside the work
    // would let it tick again. timer2Ran_ also keeps a late tick from running the work twice.
    timer2_->stop();
    if (timer2Ran_)
        return;
    timer2Ran_ = true;
    runStartupWork_();
    oneDone();
}

void frmStart::timer1Tick()
{
    timer1_->stop();
    oneDone();
}

void frmStart::oneDone()
{
    if (splashTimersDone_ == 1) {
        // WA_DeleteOnClose deletes the window later, from the event loop, so finishStartup_ can
        // still be called here.
        close();
        finishStartup_();
    } else {
        splashTimersDone_ = 1;
    }
}

void frmStart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // The raised frame along the edges.
    const int w = width() - 1, h = height() - 1;
    p.setPen(Qt::white);
    p.drawLine(0, 0, 0, h - 8);
    p.drawLine(0, 0, w, 0);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    p.drawLine(0, h, w, h);
    p.drawLine(w, 0, w, h);

    // The title picture.
    QLinearGradient g(image_.topLeft(), image_.bottomRight());
    g.setColorAt(0, QColor(0, 0, 128));
    g.setColorAt(1, QColor(0, 128, 192));
    p.fillRect(image_, g);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(image_.adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 2.2);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(image_.adjusted(0, 0, 0, -image_.height() / 4), Qt::AlignCenter, QStringLiteral("Pastrel"));
    f.setPointSizeF(font().pointSizeF() * 1.1);
    p.setFont(f);
    p.drawText(image_.adjusted(0, image_.height() / 2, 0, 0), Qt::AlignCenter, QStringLiteral("for Windows"));
    QFont small = font();
    p.setFont(small);
    p.setPen(palette().color(QPalette::ButtonText));
    // At scale 1 this runs from y 174 for 83 pixels, leaving 8 free below the picture and 8 at the
    // window's bottom.
    const QRect below(image_.left(), image_.bottom() + 8, image_.width(), height() - image_.bottom() - 16);
    p.drawText(below, Qt::AlignCenter, QStringLiteral(u"クリップボードの内容を記憶します"));
}
