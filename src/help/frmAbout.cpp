/*
 * Builds and runs the version window. The constructor creates the widgets, sets their texts, lets
 * layOut() place them and then starts a one-second timer whose tick() swaps the two icon frames.
 * AboutLayoutFor() computes positions in twips; layOut() stores them in layout_ and converts them
 * to pixels for the widgets, and paintEvent() draws the two lines from the same stored values.
 * Set-up and ticks run as steps of a SkipReport.
 */
#include "help/frmAbout.h"

#include "core/SkipReport.h"
#include "core/Twips.h"
#include "help/ProgramIcon.h"
#include "platform/Logging.h"
#include "platform/Ui.h"
#include "platform/WindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kHelpContext = 12;
constexpr double kImageSize = 480;

// Converts both end points one coordinate at a time; layOut() and paintEvent() share it so that
// the measured lines and the painted ones agree.
QLineF pixels(const QLineF& l)
{
    return QLineF(Twips::toPixels(l.x1()), Twips::toPixels(l.y1()), Twips::toPixels(l.x2()), Twips::toPixels(l.y2()));
}
} // namespace

// With f = 2 the image moves from 240 to 480 twips but stays 480 wide, while the button grows from
// 1215 to 2430. The groove offset of 15 twips is not scaled either: with f = 1, line1 runs from
// 600 to 5280 at 1320 and line2 from 585 to 5295 at 1335.
AboutLayout AboutLayoutFor(double f)
{
    AboutLayout l;
    l.image = QRectF(240 * f, 240 * f, kImageSize, kImageSize);
    l.label0 = QPointF(840 * f, 120 * f);
    l.label1 = QPointF(1080 * f, 480 * f);
    l.command1 = QRectF(4440 * f, 480 * f, 1215 * f, 375 * f);
    l.line1 = QLineF(600 * f, 1320 * f, 5280 * f, 1320 * f);
    // The white line lies one pixel below and one pixel beyond each end: an etched groove.
    l.line2 = QLineF(l.line1.x1() - 15, l.line1.y1() + 15, l.line1.x2() + 15, l.line1.y2() + 15);
    l.titlePoints = 15.75 * f;
    return l;
}

frmAbout::frmAbout(Ui& ui, QWidget* parent) : QDialog(parent), ui_(ui)
{
    ui_.setBusyPointer(true);
    SkipReport report(ui_, lcHelp);
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral(u"バージョン情報"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    // Both frames are created up front and later get the same rectangle; only frame 0 starts
    // visible, and tick() relies on one being shown at a time.
    for (int i = 0; i < 2; ++i) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image1_%1").arg(i));
        image->setScaledContents(true);
        image->setPixmap(IconFrame(i));
        image->setVisible(i == 0);
        image->setAccessibleName(QStringLiteral(u"プログラムのアイコン"));
        image1_[i] = image;
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label1_[i] = label;
    }
    command1_ = new QPushButton(QStringLiteral(u"OK(&Y)"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setDefault(true);
    connect(command1_, &QPushButton::clicked, this, &QDialog::accept);

    // The texts must be set before layOut(), which sizes the labels to what they hold.
    report.step([&] {
        label1_[0]->setText(QStringLiteral("Pastrel for Windows"));
        label1_[1]->setText(QStringLiteral(u"Ver1.00 (32bit版)"));
    });
    helpContextId_ = kHelpContext;
    report.step([&] { layOut(); });

    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &frmAbout::tick);
    timer1_->start();
    // The pointer goes back to normal before anything the steps collected is reported.
    ui_.setBusyPointer(false);
    report.report();
}

void frmAbout::layOut()
{
    layout_ = AboutLayoutFor(LayoutScale(font()));
    QFont title(QStringLiteral(u"ＭＳ 明朝"));
    title.setPointSizeF(layout_.titlePoints);
    label1_[0]->setFont(title);
    const QPointF at[2] = {layout_.label0, layout_.label1};
    for (int i = 0; i < 2; ++i) {
        // The title font is already set above, so adjustSize() measures the final text; the label
        // rectangles are needed below for the window size.
        label1_[i]->adjustSize();
        label1_[i]->move(Twips::toPixels(at[i].x()), Twips::toPixels(at[i].y()));
    }
    for (QLabel* image : image1_)
        image->setGeometry(Twips::toPixels(layout_.image.x(), layout_.image.y(), layout_.image.width(),
                                           layout_.image.height()));
    const QRectF& b = layout_.command1;
    command1_->setGeometry(Twips::toPixels(b.x(), b.y(), b.width(), b.height()));
    // The etched pair as painted: the grey line two pixels wide about its place, the white
    // one the pixel row below.
    const QLineF grey = pixels(layout_.line1), white = pixels(layout_.line2);
    // QRect corners are inclusive. With f = 1 and 15 twips to a pixel, grey lies at y = 88 and
    // white at y = 89, so the rectangle covers rows 87 to 89.
    const QRect lines = QRect(QPoint(int(grey.x1()), int(grey.y1()) - 1), QPoint(int(white.x2()), int(white.y2())));
    QRect contents = lines | command1_->geometry() | image1_[0]->geometry();
    for (QLabel* label : label1_)
        contents |= label->geometry();
    const QSize size = FittedSize(contents);
    setFixedSize(size);
    // The size is fixed first because centring depends on it. The centring functions work in
    // twips, hence the conversion there and back.
    ui_.placement().moveTo(*this, QPoint(Twips::toPixels(CenteredLeft(Twips::fromPixels(size.width()))),
                                         Twips::toPixels(CenteredTop(Twips::fromPixels(size.height())))));
}

void frmAbout::tick()
{
    SkipReport report(ui_, lcHelp);
    report.step([&] {
        // isVisible() is also false while the dialog itself is hidden; each tick then selects
        // frame 0 again, and the alternation starts once the window is shown.
        const bool first = image1_[0]->isVisible();
        image1_[0]->setVisible(!first);
        image1_[1]->setVisible(first);
    });
    if (report.hasPending()) {
        // One message, not one a second.
        timer1_->stop();
        report.report();
    }
}

void frmAbout::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    p.drawLine(pixels(layout_.line1));
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(pixels(layout_.line2));
}

void frmAbout::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        // F1 is accepted even without a handler, so it does not travel on to the parent window.
        if (onHelpContext)
            onHelpContext(helpContextId_);
        e->accept();
        return;
    }
    // Enter presses the default OK; Esc closes the window as the button does.
    if (e->key() == Qt::Key_Escape) {
        // QDialog's own handling of Esc would call reject() and give the other result code.
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
