/*
 * Runs a dialog that edits the toolbar order in editor_, a working copy, and hands it over only on
 * OK. Selections in the two lists go to the editor through syncSelectionFromLists(); buttons,
 * double clicks and Enter go through runOperation(), which applies one editor operation and
 * refills both lists from the result. okClicked() stores the order in the state, writes the
 * setting and has the toolbar laid out again. Cancel leaves the state as it was. The controls must
 * exist before the lists are filled, and the lists must be filled before the dialog is sized,
 * because the longest line sets their width.
 */
#include "toolbar/frmToolBarS.h"

#include "core/AppState.h"
#include "core/SkipReport.h"
#include "core/Twips.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "settings/Settings.h"
#include "platform/WindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {
// Design geometry, twips, before scaling by the dialog's font.
constexpr double kDesignWidth = 5895;
constexpr double kDesignHeight = 2865;
constexpr int kHelpContext = 4;

// The least width of a list at scale 1; scaleAndCentre() widens both lists equally when a line
// needs more.
constexpr double kListWidth = 2055;

// A list too narrow for the longest name grows; `widenings` says how many of the two lists'
// growths lie left of a control, so it keeps its place beside or under its list.
struct ButtonDesign {
    // Ties the row to its member in buildControls() and to Command(). A new number needs a case in
    // both, or scaleAndCentre() would place a null button.
    int number;
    const char16_t* caption;
    double left, top, width, height;
    int widenings;
};
// The buttons are created in this order, which also gives their default tab order.
constexpr ButtonDesign kButtons[] = {
    {4, u"→(&R)", 2400, 600, 1095, 375, 1},
    {5, u"←(&L)", 2400, 1080, 1095, 375, 1},
    {6, u"ｾﾊﾟﾚｰﾄ(&S)", 2400, 1560, 1095, 375, 1},
    {8, u"↑(&U)", 600, 2280, 615, 375, 0},
    {9, u"↓(&D)", 1320, 2280, 615, 375, 0},
    {1, u"OK(&Y)", 3120, 2280, 1215, 375, 2},
    {2, u"ｷｬﾝｾﾙ(&N)", 4440, 2280, 1215, 375, 2},
};

// Qt has separate keys for the main Enter and the one on the keypad.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Reads the selection, not the current row, because a list can keep a current row when nothing is
// selected.
int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> sel = list->selectedItems();
    return sel.isEmpty() ? -1 : list->row(sel.first());
}
} // namespace

frmToolBarS::frmToolBarS(AppState& state, SettingsStore& settings, Ui& ui, std::function<void()> relayoutToolbar,
                         QWidget* parent)
    : QDialog(parent), state_(state), settings_(settings), ui_(ui), relayoutToolbar_(std::move(relayoutToolbar)),
      editor_(state.toolbarOrder, state.ToolNames)
{
    ui_.setBusyPointer(true);
    SkipReport report(ui_);
    setObjectName(QStringLiteral("frmToolBarS"));
    setWindowTitle(QStringLiteral(u"ツールバーの設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    report.step([&] { buildControls(); });
    report.step([&] { fillLists(); });
    report.step([&] {
        // There is nothing to store until an operation has acted; runOperation() enables OK then.
        command1_->setEnabled(false);
        helpContextId_ = kHelpContext;
    });
    report.step([&] { scaleAndCentre(); });
    ui_.setBusyPointer(false);
    report.report();
}

QPushButton* frmToolBarS::Command(int n) const
{
    switch (n) {
    case 1: return command1_;
    case 2: return command2_;
    case 4: return command4_;
    case 5: return command5_;
    case 6: return command6_;
    case 8: return command8_;
    case 9: return command9_;
    default: return nullptr;
    }
}

void frmToolBarS::buildControls()
{
    label1_ = new QLabel(QStringLiteral(u"表示するボタン(&A):"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label2_ = new QLabel(QStringLiteral(u"表示しないボタン(&B):"), this);
    label2_->setObjectName(QStringLiteral("Label2"));

    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list2_ = new QListWidget(this);
    list2_->setObjectName(QStringLiteral("List2"));
    for (QListWidget* l : {list1_, list2_}) {
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        // Lets eventFilter() see Enter and Esc before the list does.
        l->installEventFilter(this);
        connect(l, &QListWidget::itemSelectionChanged, this, &frmToolBarS::syncSelectionFromLists);
    }
    label1_->setBuddy(list1_);
    label2_->setBuddy(list2_);
    // A list's reader takes no name from its buddy.
    list1_->setAccessibleName(QString(label1_->text()).remove(u'&'));
    list2_->setAccessibleName(QString(label2_->text()).remove(u'&'));
    connect(list1_, &QListWidget::itemDoubleClicked, this, [this] { runOperation(&ToolbarOrderEditor::hide); });
    connect(list2_, &QListWidget::itemDoubleClicked, this, [this] { runOperation(&ToolbarOrderEditor::show); });

    for (const ButtonDesign& d : kButtons) {
        auto* b = new QPushButton(QString::fromUtf16(d.caption), this);
        b->setObjectName(QStringLiteral("Command%1").arg(d.number));
        // Any row of kButtons without a case here would make a button that no member points to.
        switch (d.number) {
        case 1: command1_ = b; break;
        case 2: command2_ = b; break;
        case 4: command4_ = b; break;
        case 5: command5_ = b; break;
        case 6: command6_ = b; break;
        case 8: command8_ = b; break;
        case 9: command9_ = b; break;
        }
    }
    // Enter can press OK from elsewhere in the dialog; in the lists, eventFilter() takes it first.
    command1_->setDefault(true);
    connect(command4_, &QPushButton::clicked, this, [this] { runOperation(&ToolbarOrderEditor::hide); });
    connect(command5_, &QPushButton::clicked, this, [this] { runOperation(&ToolbarOrderEditor::show); });
    connect(command6_, &QPushButton::clicked, this, [this] { runOperation(&ToolbarOrderEditor::insertSeparator); });
    connect(command8_, &QPushButton::clicked, this, [this] { runOperation(&ToolbarOrderEditor::moveUp); });
    connect(command9_, &QPushButton::clicked, this, [this] { runOperation(&ToolbarOrderEditor::moveDown); });
    connect(command1_, &QPushButton::clicked, this, &frmToolBarS::okClicked);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);
}

// Scales the design to the dialog's font, then makes room for wide names. At scale 1, a needed
// width of 2400 gives grow = 2400 - 2055 = 345. The second list moves from 3600 to 3945, OK with
// its two widenings from 3120 to 3810, and the dialog grows from 5895 to 6585, which keeps the
// right margin at 240.
void frmToolBarS::scaleAndCentre()
{
    const double f = LayoutScale(font());
    const double listWidth = std::max(kListWidth * f, Twips::fromPixels(neededListWidth()));
    // Zero when the longest line already fits.
    const double grow = listWidth - kListWidth * f;
    auto place = [](QWidget* w, double left, double top, double width, double height) {
        w->setGeometry(Twips::toPixels(left, top, width, height));
    };
    for (QLabel* l : {label1_, label2_}) {
        l->adjustSize();
        const double left = l == label1_ ? 240 * f : 3600 * f + grow;
        l->move(Twips::toPixels(left), Twips::toPixels(240 * f));
    }
    place(list1_, 240 * f, 480 * f, listWidth, 1590 * f + 150);
    place(list2_, 3600 * f + grow, 480 * f, listWidth, 1590 * f + 150);
    for (const ButtonDesign& d : kButtons)
        place(Command(d.number), d.left * f + d.widenings * grow, d.top * f, d.width * f, d.height * f);

    const double width = kDesignWidth * f + 2 * grow;
    const double height = kDesignHeight * f;
    setFixedSize(Twips::toPixels(width), Twips::toPixels(height));
    ui_.placement().moveTo(*this, QPoint(Twips::toPixels(CenteredLeft(width)), Twips::toPixels(CenteredTop(height))));
}

// Takes the widest line of either list, so both can have the same width and any line can move
// across. A text of 150 pixels, a frame of 1 and a scroll bar of 17 give 150 + 2 + 17 = 169.
int frmToolBarS::neededListWidth() const
{
    // At load every name stands in one of the two lists, so together they hold the longest.
    int text = 0;
    for (QListWidget* l : {list1_, list2_}) {
        // Applies the style and its font first, so that the lines are measured as they will be
        // drawn.
        l->ensurePolished();
        text = std::max(text, l->sizeHintForColumn(0));
    }
    // Room for the vertical scroll bar is kept even while a list needs none: an operation that
    // lengthens the list must not make its lines too wide.
    return text + 2 * list1_->frameWidth() + list1_->verticalScrollBar()->sizeHint().width();
}

void frmToolBarS::fillLists()
{
    // Clearing and selecting send itemSelectionChanged. Without this flag, filling the first list
    // would copy the second list's old selection into the editor before the new one had been read
    // from it.
    filling_ = true;
    auto fill = [](QListWidget* list, const QStringList& lines, int selected) {
        list->clear();
        list->addItems(lines);
        // clear() drops the list's selection, so the editor's is set again here. Scrolling keeps a
        // line in sight when it moves past the visible part.
        if (selected >= 0) {
            list->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
            list->scrollToItem(list->item(selected));
        } else {
            list->clearSelection();
        }
    };
    fill(list1_, editor_.shownLines(), editor_.shownSelection());
    fill(list2_, editor_.hiddenLines(), editor_.hiddenSelection());
    filling_ = false;
}

// A list with nothing selected gives -1, which the editor takes as no selection. The two
// selections are independent of each other.
void frmToolBarS::syncSelectionFromLists()
{
    if (filling_)
        return;
    editor_.selectShown(selectedRow(list1_));
    editor_.selectHidden(selectedRow(list2_));
}

// The selections are read again first, so the operation works on what the lists show now. An
// operation that returns false leaves the lists and OK as they are. Once enabled, OK stays so:
// moving a line up and down again still counts as a change.
void frmToolBarS::runOperation(bool (ToolbarOrderEditor::*op)())
{
    syncSelectionFromLists();
    if (!(editor_.*op)())
        return;
    fillLists();
    command1_->setEnabled(true);
}

void frmToolBarS::okClicked()
{
    ui_.setBusyPointer(true);
    SkipReport report(ui_);
    // This must come first, because the next step writes the state's order and the toolbar is
    // expected to be laid out from it.
    report.step([&] { state_.toolbarOrder = editor_.order(); });
    report.step([&] {
        WriteToolbarOrder(settings_, state_.toolbarOrder);
    });
    report.step([&] {
        if (relayoutToolbar_)
            relayoutToolbar_();
    });
    // The dialog closes before the report is made.
    accept();
    ui_.setBusyPointer(false);
    report.report();
}

void frmToolBarS::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        if (onHelpContext)
            onHelpContext(helpContextId_);
        // F1 is accepted even when no help callback is set, so it does not travel on to the
        // parent.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e); // Esc rejects; Enter presses OK while it is enabled
}

// Enter hides the selected line in the first list and shows it in the second. It is swallowed even
// when the operation does nothing, for instance with no line selected. Esc closes the dialog
// without storing, like Cancel. Other keys and events go on to the list.
bool frmToolBarS::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (watched == list1_ || watched == list2_)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isEnter(k)) {
            runOperation(watched == list1_ ? &ToolbarOrderEditor::hide : &ToolbarOrderEditor::show);
            return true; // the list's Enter never reaches OK
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
