/*
 * Shows a modal progress window and serves as the host that a PrintRun calls back. The 100 ms
 * timer drives run_->tick(), and the run answers through the PrintHost methods, which update
 * caption, bar and percentage, ask for confirmation, report failures and close the dialog. The
 * stop button, the close box and Esc all lead to run_->requestStop() and never close the window
 * themselves. closing_ tells the two kinds of close apart: until closeWindow() sets it, each close
 * is refused and becomes a stop request.
 */
#include "print/frmPrint.h"

#include "core/AppState.h"
#include "core/FontSpec.h"
#include "core/SkipReport.h"
#include "core/Twips.h"
#include "platform/Logging.h"
#include "platform/PrinterSurface.h"
#include "platform/qt/TitleBar.h"
#include "platform/Ui.h"
#include "sound/SoundEvents.h"
#include "platform/WindowPlacement.h"
#include "print/ProgressBox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {
// Design geometry in twips.
constexpr double kFormWidth = 2895, kFormHeight = 1575;

// Without autoFillBackground a plain child widget would not paint its Window colour and the parent
// would show through.
QWidget* filled(QWidget* w, const QColor& c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    return w;
}

void textColor(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
}
} // namespace

frmPrint::frmPrint(const AppState& state, const QString& text, int copies, PrinterSurface& printer, Ui& ui,
                   SoundPlayer& sound, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      state_(state), printer_(printer), ui_(ui), sound_(sound), copies_(copies)
{
    setWindowTitle(QStringLiteral(u"印刷中"));
    setModal(true);

    label1_ = new QLabel(QStringLiteral(u"しばらくお待ち下さい。"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    picture1_ = filled(new ProgressBox(this), Qt::white);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    // Beneath the bar: blue on white where the bar has not reached.
    label2_ = new QLabel(QStringLiteral("0%"), picture1_);
    label2_->setObjectName(QStringLiteral("Label2"));
    textColor(label2_, QColor(0, 0, 255));
    picture2_ = filled(new QWidget(picture1_), QColor(0, 0, 255));
    picture2_->setObjectName(QStringLiteral("Picture2"));
    // Inside the bar, which clips it: white on blue where the bar has reached.
    label3_ = new QLabel(QStringLiteral("0%"), picture2_);
    label3_->setObjectName(QStringLiteral("Label3"));
    textColor(label3_, Qt::white);
    command1_ = new QPushButton(QStringLiteral(u"中止(&S)"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    // As the default button, Enter also asks for a stop.
    command1_->setDefault(true);
    command1_->setAutoDefault(true);
    connect(command1_, &QPushButton::clicked, this, [this] { run_->requestStop(); });

    timer1_ = new QTimer(this);
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, [this] { run_->tick(); });

    // The handlers connected above dereference run_, so it must exist before load() starts the
    // timer.
    run_ = std::make_unique<PrintRun>(text, copies, printer_, *this);
    load();
}

frmPrint::~frmPrint() = default;

void frmPrint::load()
{
    SkipReport r(ui_, lcPrint);
    ui_.setBusyPointer(true);
    r.step([&] { printer_.setFont(toFontFields(state_.printFont)); });
    r.step([&] {
        const double f = LayoutScale(font());
        // The caption's copy counter must show whole beside the window manager's title
        // buttons: a window too narrow for the widest caption of the run grows, its contents
        // staying in the middle.
        const double width = std::max(kFormWidth * f, Twips::fromPixels(TitleBarWidth(PrintCaption(copies_, copies_))));
        // Half the extra width goes to each side. At f = 1 a caption needing 3495 twips gives dx =
        // (3495 - 2895) / 2 = 300, so label1_ starts at 540 instead of 240.
        const double dx = (width - kFormWidth * f) / 2;
        auto place = [&](QWidget* w, double left, double top) { w->move(Twips::toPixels(left * f + dx), Twips::toPixels(top * f)); };
        label1_->adjustSize();
        label2_->adjustSize();
        label3_->adjustSize();
        place(label1_, 240, 120);
        // No dx here: both labels are placed relative to their parents. picture2_ sits at 0,0 in
        // picture1_, so equal offsets put the two texts exactly on top of each other, and the
        // bar's edge decides which colour is seen.
        label2_->move(Twips::toPixels(1080 * f), Twips::toPixels(90 * f));
        label3_->move(Twips::toPixels(1080 * f), Twips::toPixels(90 * f));
        picture1_->setGeometry(Twips::toPixels(240 * f + dx, 480 * f, 2415 * f, 375 * f));
        picture2_->setGeometry(0, 0, Twips::toPixels(15), Twips::toPixels(375 * f));
        command1_->setGeometry(Twips::toPixels(840 * f + dx, 1080 * f, 1215 * f, 375 * f));
        setFixedSize(Twips::toPixels(width), Twips::toPixels(kFormHeight * f));
        ui_.placement().moveTo(*this, QPoint(Twips::toPixels(CenteredLeft(width)), Twips::toPixels(CenteredTop(kFormHeight * f))));
    });
    timer1_->start();
    ui_.setBusyPointer(false);
    // Reported once the window is up, so the message sits over it and printing still starts.
    if (r.hasPending())
        QTimer::singleShot(0, this, [this, text = *r.pending()] { ui_.message(text, MsgIcon::None, MsgButtons::Ok); });
}

void frmPrint::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        e->accept();
        return;
    }
    e->ignore();
    run_->requestStop();
}

// The base reject() would hide the dialog while the timer went on printing, so it runs only once
// closing_ is set.
void frmPrint::reject()
{
    if (closing_)
        QDialog::reject();
    else
        run_->requestStop();
}

void frmPrint::setCaption(const QString& caption) { setWindowTitle(caption); }

QString frmPrint::percentShown() const { return label2_->text(); }

// Integer arithmetic cuts fractions: a 161 pixel box at 33 percent gives 5313 / 100 = 53 pixels.
// Both labels must get the same text, or the digits would not match across the bar's edge; they
// are resized because "100%" needs more room than "0%".
void frmPrint::showPercent(int percent, const QString& text)
{
    picture2_->resize(picture1_->width() * percent / 100, picture2_->height());
    static_cast<ProgressBox*>(picture1_)->setPercent(percent);
    label2_->setText(text);
    label3_->setText(text);
    label2_->adjustSize();
    label3_->adjustSize();
}

// Any answer other than Yes lets the run go on.
bool frmPrint::confirmStop()
{
    PlayEventSound(sound_, state_, kPrintStop);
    return ui_.message(QStringLiteral(u"印刷を中止してもよろしいですか？"), MsgIcon::Critical, MsgButtons::YesNo) ==
           MsgResult::Yes;
}

void frmPrint::finished()
{
    closeWindow();
    PlayEventSound(sound_, state_, kPrintEnd);
}

// Stops the timer first so that no further tick reaches the run, and sets closing_ before done()
// so that a close event arriving from it is accepted rather than turned into a stop request. The
// result is Accepted on every path, so it does not tell how the run ended.
void frmPrint::closeWindow()
{
    timer1_->stop();
    closing_ = true;
    done(QDialog::Accepted);
}

void frmPrint::reportFailure(const QString& text) { ui_.message(text, MsgIcon::None, MsgButtons::Ok); }
