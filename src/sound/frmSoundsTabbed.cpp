// The tabbed style of frmSounds: "ｻｳﾝﾄﾞのﾌﾟﾛﾊﾟﾃｨ".
#include "sound/frmSounds.h"

#include "core/AppState.h"
#include "core/Twips.h"
#include "platform/PlatformError.h"
#include "sound/FocusMark.h"
#include "sound/PictureButton.h"
#include "sound/SoundSettingsRules.h"
#include "sound/SoundArt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {
constexpr int kHelpContext = 6;
// The faces show "playing" before the test holds the dialog.
constexpr int kTestDelayMs = 100;

// Design geometry in twips, before scaling. Controls on the tab are placed against the tab
// control's own corner, controls in the frame against the frame's.
constexpr double kTabLeft = 120, kTabTop = 120, kTabWidth = 6015, kTabHeight = 3975;
constexpr double kButtonWidth = 1215, kButtonHeight = 375;
constexpr double kOkLeft = 3600, kCancelLeft = 4920, kButtonsTop = 4200;
} // namespace

void frmSounds::buildTabbed(const TabControlFactory& tabControl)
{
    if (!tabControl)
        throw PlatformError(QStringLiteral(u"タブ コントロールがありません。"));
    setWindowTitle(QStringLiteral(u"ｻｳﾝﾄﾞのﾌﾟﾛﾊﾟﾃｨ"));
    helpContextId_ = kHelpContext;

    sstab1_ = tabControl(this);
    sstab1_->setObjectName(QStringLiteral("SSTab1"));
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("SSTab1_0"));
    sstab1_->addTab(page_, QStringLiteral(u"ｻｳﾝﾄﾞ"));
    page_->installEventFilter(this);

    label1_ = new QLabel(QStringLiteral(u"音を鳴らす場面(&V):"), page_);
    list3_ = new QListWidget(page_);
    list3_->setObjectName(QStringLiteral("List3"));
    for (const SoundEvent& row : state_.soundEvents)
        list3_->addItem(row.displayName);
    label1_->setBuddy(list3_);
    // A list's reader takes no name from its buddy.
    list3_->setAccessibleName(QString(label1_->text()).remove(u'&'));
    GiveFocusMark(list3_);
    list3_->installEventFilter(this);
    connect(list3_, &QListWidget::currentRowChanged, this, &frmSounds::eventSelected);
    connect(list3_, &QListWidget::itemDoubleClicked, this, &frmSounds::startTest);

    frame1_ = new QGroupBox(QStringLiteral(u"ｻｳﾝﾄﾞ"), page_);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    // The caption sits on the frame's top line, as the design's positions inside it expect;
    // a caption above the line would put the first row on the line.
    frame1_->setStyleSheet(QStringLiteral(
        "QGroupBox#Frame1 { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
        "QGroupBox#Frame1::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; }"));
    label2_ = new QLabel(QStringLiteral(u"ｻｳﾝﾄﾞ名(&N):"), frame1_);
    combo1_ = new QComboBox(frame1_);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(false);
    // Sized by the layout, never by its entries: a folder may hold a great many.
    combo1_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo1_->setModel(&rules_->list());
    // A drop-down of a few rows, not a popup as tall as the screen that measures every entry
    // first: a folder of 100,000 files must open as fast as one of ten.
    combo1_->setStyleSheet(QStringLiteral("QComboBox#Combo1 { combobox-popup: 0; }"));
    combo1_->setMaxVisibleItems(10);
    if (auto* view = qobject_cast<QListView*>(combo1_->view()))
        view->setUniformItemSizes(true);
    combo1_->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    label2_->setBuddy(combo1_);
    connect(combo1_, &QComboBox::activated, this, &frmSounds::listPicked);

    command5_ = new QPushButton(QStringLiteral(u"参照(&B)..."), frame1_);
    command5_->setObjectName(QStringLiteral("Command5"));
    connect(command5_, &QPushButton::clicked, this, &frmSounds::browse);
    command6_ = new QPushButton(QStringLiteral(u"詳細(&D)..."), frame1_);
    command6_->setObjectName(QStringLiteral("Command6"));
    command6_->setEnabled(false);

    label3_ = new QLabel(QStringLiteral(u"ﾃｽﾄ:"), frame1_);
    // The mouse goes through eventFilter (the faces act on press, the speaker on a release
    // over it); the keyboard and a screen reader press them on the same paths.
    const auto playing = [this] { return rules_->faces() == TestFaces::Playing; };
    picture2_ = new PictureButton(frame1_, [this] { startTest(); }, [this] { return rules_->faces() != TestFaces::NoFile; });
    picture2_->setObjectName(QStringLiteral("Picture2"));
    picture2_->setAccessibleName(QStringLiteral(u"スピーカー"));
    picture2_->setAccessibleDescription(QStringLiteral(u"選んだサウンドをテストします。"));
    picture2_->setPixmap(SoundArt::speaker());
    picture2_->setScaledContents(true);
    picture2_->installEventFilter(this);
    playSlot_ = new PictureButton(frame1_, [this] { startTest(); }, [this] { return rules_->faces() == TestFaces::File; });
    playSlot_->setObjectName(QStringLiteral("Image1"));
    playSlot_->setAccessibleName(QStringLiteral(u"再生"));
    playSlot_->setAccessibleDescription(QStringLiteral(u"選んだサウンドを鳴らします。"));
    playSlot_->setAlignment(Qt::AlignCenter);
    playSlot_->installEventFilter(this);
    stopSlot_ = new PictureButton(frame1_, [this] { stopTest(); }, playing);
    stopSlot_->setObjectName(QStringLiteral("Image2"));
    stopSlot_->setAccessibleName(QStringLiteral(u"停止"));
    stopSlot_->setAccessibleDescription(QStringLiteral(u"鳴っているサウンドを止めます。"));
    stopSlot_->setAlignment(Qt::AlignCenter);
    stopSlot_->installEventFilter(this);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    timer1_->setInterval(kTestDelayMs);
    connect(timer1_, &QTimer::timeout, this, &frmSounds::testTimerFired);

    command1_ = new QPushButton(QStringLiteral("OK"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setDefault(true);
    connect(command1_, &QPushButton::clicked, this, &frmSounds::okClicked);
    command2_ = new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);
    showFaces();
}

void frmSounds::layoutTabbed()
{
    const double f = LayoutScale(font());
    sstab1_->setGeometry(Twips::toPixels(kTabLeft * f, kTabTop * f, kTabWidth * f, kTabHeight * f));
    command1_->setGeometry(Twips::toPixels(kOkLeft * f, kButtonsTop * f, kButtonWidth * f, kButtonHeight * f));
    command2_->setGeometry(Twips::toPixels(kCancelLeft * f, kButtonsTop * f, kButtonWidth * f, kButtonHeight * f));

    // In the frame.
    auto place = [](QWidget* w, double left, double top, double width, double height) {
        w->setGeometry(Twips::toPixels(left, top, width, height));
    };
    label2_->adjustSize();
    label2_->move(Twips::toPixels(240 * f), Twips::toPixels(240 * f));
    combo1_->setGeometry(Twips::toPixels(240 * f), Twips::toPixels(480 * f), Twips::toPixels(2895 * f),
                         combo1_->sizeHint().height());
    place(command5_, 240 * f, 840 * f, kButtonWidth * f, kButtonHeight * f);
    place(command6_, 1560 * f, 840 * f, kButtonWidth * f, kButtonHeight * f);
    label3_->adjustSize();
    label3_->move(Twips::toPixels(3240 * f), Twips::toPixels(240 * f));
    // The speaker fills its box exactly (scaled contents).
    place(picture2_, 3240 * f, 480 * f, 975 * f, 735 * f);
    place(playSlot_, 4320 * f, 480 * f, 495 * f, 375 * f);
    place(stopSlot_, 4800 * f, 480 * f, 495 * f, 375 * f);
    label1_->adjustSize();
    placeOnTab();

    sizeAndCentre(sstab1_->geometry() | command1_->geometry() | command2_->geometry());
}

void frmSounds::placeOnTab()
{
    if (!sstab1_ || !page_)
        return;
    // The design places these against the tab control's corner; the page begins below the
    // tabs, wherever the style puts it.
    const double f = LayoutScale(font());
    const QPoint at = page_->mapTo(sstab1_, QPoint(0, 0));
    auto onTab = [&](QWidget* w, double left, double top) {
        w->move(Twips::toPixels(left * f) - at.x(), qMax(0, Twips::toPixels(top * f) - at.y()));
    };
    onTab(label1_, 240, 480);
    list3_->resize(Twips::toPixels(5535 * f), Twips::toPixels(1590 * f + 150));
    onTab(list3_, 240, 720);
    frame1_->resize(Twips::toPixels(5535 * f), Twips::toPixels(1335 * f));
    onTab(frame1_, 240, 2520);
}
