// The classic style of frmSounds: "サウンドの設定", with the folder browser and the sound switch.
#include "sound/frmSounds.h"

#include "core/AppState.h"
#include "core/Twips.h"
#include "sound/FocusMark.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>

namespace {
constexpr int kHelpContext = 5;

// One button of the right-hand column. The number is the one Command takes and also ends the
// object name; top is in twips before scaling.
struct ButtonDesign {
    int number;
    const char16_t* caption;
    double top;
};
// The tops lie 480 twips apart and a button is 375 high, which leaves gaps of 105. A new number
// also needs a case in buildClassic's switch and in Command, or layoutClassic would get a null
// button.
constexpr ButtonDesign kButtons[] = {
    {1, u"OK", 240},
    {2, u"ｷｬﾝｾﾙ", 720},
    {3, u"ﾃｽﾄ(&T)", 1200},
    {4, u"ﾍﾙﾌﾟ(&H)", 1680},
};
constexpr double kButtonLeft = 4560, kButtonWidth = 975, kButtonHeight = 375;
constexpr double kCheckLeft = 240, kCheckTop = 2040, kCheckWidth = 2175, kCheckHeight = 375;
} // namespace

// Makes the widgets without placing them; layoutClassic does that once the first event is
// selected. The rules must exist already, as their list and switch are read here.
void frmSounds::buildClassic()
{
    setWindowTitle(QStringLiteral(u"サウンドの設定"));
    helpContextId_ = kHelpContext;

    // The check box first: the event list above it reaches a little into its empty top.
    check1_ = new QCheckBox(QStringLiteral(u"設定を有効にする(&N)"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    // Set before toggled is connected, so the starting state does not count as a user's change and
    // enable OK.
    check1_->setChecked(rules_->soundSwitch());
    connect(check1_, &QCheckBox::toggled, this, [this](bool on) {
        rules_->setSoundSwitch(on);
        afterUserAction();
    });

    label4_ = new QLabel(QStringLiteral(u"音を鳴らす場面(&E):"), this);
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    // The rows follow the table's order, since eventSelected passes the row number on as the
    // event's index.
    for (const SoundEvent& row : state_.soundEvents)
        list1_->addItem(row.displayName);
    label4_->setBuddy(list1_);
    // A list's reader takes no name from its buddy.
    list1_->setAccessibleName(QString(label4_->text()).remove(u'&'));
    GiveFocusMark(list1_);
    list1_->installEventFilter(this);
    connect(list1_, &QListWidget::currentRowChanged, this, &frmSounds::eventSelected);
    connect(list1_, &QListWidget::itemDoubleClicked, this, &frmSounds::classicTest);

    label5_ = new QLabel(QStringLiteral(u"ｻｳﾝﾄﾞ ﾌｧｲﾙの選択(&F):"), this);
    list2_ = new QListView(this);
    list2_->setObjectName(QStringLiteral("List2"));
    list2_->setUniformItemSizes(true); // a folder may hold a great many files
    list2_->setSelectionMode(QAbstractItemView::SingleSelection);
    list2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Must come before the connections to selectionModel(), because setModel gives the view a new
    // selection model. The view does not own the list; the rules do.
    list2_->setModel(&rules_->list());
    label5_->setBuddy(list2_);
    list2_->setAccessibleName(QString(label5_->text()).remove(u'&'));
    GiveFocusMark(list2_);
    list2_->installEventFilter(this);
    connect(list2_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { listPicked(current.row()); });
    // A click on the row that is already current emits no currentChanged, so clicked is needed as
    // well. When both arrive, listPicked ignores the second if the rules have taken the row.
    connect(list2_, &QListView::clicked, this, [this](const QModelIndex& index) { listPicked(index.row()); });
    // A click below the last entry empties the view's selection; the pick stands, so show it again.
    connect(
        list2_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] {
            // Queued, so it judges the selection after the change has settled. Restoring it emits
            // selectionChanged again, but the selection is then no longer empty and the cycle
            // ends.
            if (!showing_ && list2_->selectionModel()->selectedIndexes().isEmpty() && rules_->selectedRow() >= 0)
                showRules();
        },
        Qt::QueuedConnection);
    // The first click of the pair has already gone through listPicked, so the row was offered as a
    // pick before it is opened.
    connect(list2_, &QListView::doubleClicked, this, [this](const QModelIndex& index) { openEntry(index.row()); });

    folderLabel_ = new QLabel(this);
    folderLabel_->setObjectName(QStringLiteral("Label3"));
    // A folder name may contain characters that the label would otherwise read as markup.
    folderLabel_->setTextFormat(Qt::PlainText);

    for (const ButtonDesign& d : kButtons) {
        auto* b = new QPushButton(QString::fromUtf16(d.caption), this);
        b->setObjectName(QStringLiteral("Command%1").arg(d.number));
        switch (d.number) {
        case 1: command1_ = b; break;
        case 2: command2_ = b; break;
        case 3: command3_ = b; break;
        case 4: command4_ = b; break;
        }
    }
    command1_->setDefault(true);
    connect(command1_, &QPushButton::clicked, this, &frmSounds::okClicked);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);
    connect(command3_, &QPushButton::clicked, this, &frmSounds::classicTest);
    connect(command4_, &QPushButton::clicked, this, &frmSounds::showHelp);
    // Without this chain the check box would come before both lists, as it was created first.
    setTabOrder(list1_, list2_);
    setTabOrder(list2_, check1_);
    setTabOrder(check1_, command1_);
}

void frmSounds::layoutClassic()
{
    const double f = LayoutScale(font());
    // place expects values already multiplied by f, while label below multiplies its own; mixing
    // them up scales twice or not at all.
    auto place = [](QWidget* w, double left, double top, double width, double height) {
        w->setGeometry(Twips::toPixels(left, top, width, height));
    };
    auto label = [&](QLabel* l, double left, double top) {
        l->adjustSize();
        l->move(Twips::toPixels(left * f), Twips::toPixels(top * f));
    };
    label(label4_, 240, 120);
    // The extra 150 twips are not scaled. With f = 1 the list ends at 360 + 1590 + 150 = 2100,
    // which is 60 below the check box's top at 2040.
    place(list1_, 240 * f, 360 * f, 2055 * f, 1590 * f + 150);
    label(label5_, 2520, 120);
    place(list2_, 2520 * f, 360 * f, 1815 * f, 1590 * f + 150);
    label(folderLabel_, 2520, 2160);
    place(check1_, kCheckLeft * f, kCheckTop * f, kCheckWidth * f, kCheckHeight * f);
    for (const ButtonDesign& d : kButtons)
        place(Command(d.number), kButtonLeft * f, d.top * f, kButtonWidth * f, kButtonHeight * f);

    // The folder label grows with the folder's name: only its height counts, as the design
    // lets a long name run to the edge.
    QRect contents = QRect(folderLabel_->pos(), QSize(1, folderLabel_->height()));
    // The folder label is left out here because its full width would stretch the dialog to fit a
    // long name.
    for (QWidget* w : std::initializer_list<QWidget*>{label4_, list1_, label5_, list2_, check1_})
        contents |= w->geometry();
    for (const ButtonDesign& d : kButtons)
        contents |= Command(d.number)->geometry();
    // With f = 1 the union runs from 240 to 4560 + 975 = 5535 across, and down at least to the
    // check box's end at 2040 + 375 = 2415.
    sizeAndCentre(contents);
}
