#include "settings/frmOthers.h"

#include "core/SkipReport.h"
#include "core/Twips.h"
#include "platform/Logging.h"
#include "platform/Ui.h"
#include "settings/Settings.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kHelpContext = 8;

constexpr const char16_t* kCaptions[7] = {
    u"複数起動するようにする。(&A)",
    u"タイトルロゴを表示しない。(&B)",
    u"ボタンの名前を表示しない。(&C)",
    u"キャレットの位置を表示する。(&D)",
    u"Windows3.1ﾗｲｸなサウンド設定を使用する。(&E)",
    u"終了時の表示位置を記憶しない。(&F)",
    u"終了時のクリップボードの内容を記憶する。(&G)",
};

// The options in box order.
std::array<int16_t*, 7> fields(Options& o)
{
    return {&o.SecondStart, &o.TitleLogo, &o.BotanVis, &o.Cyaret, &o.WavPro, &o.PosMemory, &o.Pastrel};
}

void place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(Twips::toPixels(left, top, width, height));
}
} // namespace

frmOthers::frmOthers(Options& options, SettingsStore& settings, Ui& ui, std::function<void()> layoutStatusBar,
                     QWidget* parent)
    : QDialog(parent), options_(options), settings_(settings), ui_(ui),
      layoutStatusBar_(std::move(layoutStatusBar))
{
    ui_.setBusyPointer(true);
    SkipReport report(ui_, lcSettings);
    setObjectName(QStringLiteral("frmOthers"));
    setWindowTitle(QStringLiteral(u"その他の設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    // The boxes come first in the tab order, so the dialog opens with the focus on a box
    // and Enter means OK, not Cancel.
    frame1_ = new QGroupBox(QStringLiteral(u"設定(&S)"), this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    report.step([&] { FillOtherSettings(); });
    command1_ = new QPushButton(QStringLiteral(u"OK(&Y)"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setDefault(true);
    command2_ = new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ(&N)"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    connect(command1_, &QPushButton::clicked, this, &frmOthers::ApplyOtherSettings);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);

    report.step([&] { layOut(); });
    // Only a click of the user enables OK, never the states set above.
    command1_->setEnabled(false);
    helpContextId_ = kHelpContext;
    ui_.setBusyPointer(false);
    report.report();
}

void frmOthers::FillOtherSettings()
{
    const std::array<int16_t*, 7> values = fields(options_);
    for (int i = 0; i < 7; ++i) {
        auto* box = new QCheckBox(QString::fromUtf16(kCaptions[i]), frame1_);
        box->setObjectName(QStringLiteral("Check1_%1").arg(i));
        // A stored SecondStart other than 0 or 1 still counts as set.
        box->setChecked(*values[i] != 0);
        connect(box, &QCheckBox::clicked, this, [this] { command1_->setEnabled(true); });
        check1_[i] = box;
    }
}

void frmOthers::layOut()
{
    // The boxes stack without gaps from the first; the frame and the buttons follow.
    const double lastTop = kBoxTop + 6 * kBoxHeight;           // 2130
    const double frameHeight = lastTop + kBoxHeight + 120;     // 2565
    const double buttonTop = 120 + frameHeight + 60;           // 2745

    const double f = LayoutScale(font());
    // A caption wider than the design box (a wider face than the one designed for) widens
    // the boxes, the frame and the window, and moves the buttons along: no caption is cut.
    double need = 0;
    for (QCheckBox* box : check1_)
        need = std::max(need, Twips::fromPixels(box->sizeHint().width()));
    const double grow = std::max(0.0, need - 4335 * f);
    for (int i = 0; i < 7; ++i)
        place(check1_[i], 120 * f, (kBoxTop + i * kBoxHeight) * f, 4335 * f + grow, kBoxHeight * f);
    place(frame1_, 120 * f, 120 * f, 4575 * f + grow, frameHeight * f);
    place(command1_, 2040 * f + grow, buttonTop * f, 1215 * f, 375 * f);
    place(command2_, 3360 * f + grow, buttonTop * f, 1215 * f, 375 * f);
    const QSize size = FittedSize(frame1_->geometry() | command1_->geometry() | command2_->geometry());
    setFixedSize(size);
    ui_.placement().moveTo(*this, QPoint(Twips::toPixels(CenteredLeft(Twips::fromPixels(size.width()))),
                                         Twips::toPixels(CenteredTop(Twips::fromPixels(size.height())))));
}

void frmOthers::ApplyOtherSettings()
{
    ui_.setBusyPointer(true);
    SkipReport report(ui_, lcSettings);
    report.step([&] {
        const std::array<int16_t*, 7> values = fields(options_);
        for (int i = 0; i < 7; ++i)
            *values[i] = check1_[i]->isChecked() ? 1 : 0;
    });
    report.step([&] { WriteOptions(settings_, options_); });
    report.step([&] {
        if (layoutStatusBar_)
            layoutStatusBar_();
    });
    accept();
    ui_.setBusyPointer(false);
    report.report();
}

void frmOthers::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        if (onHelpContext)
            onHelpContext(helpContextId_);
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e); // Esc rejects; Enter presses OK only while it is enabled
}
