/*
 * Runs the sound settings dialog in both styles: the constructor creates the rules, has one of the
 * two build functions make the widgets, selects the first event and then lays the window out. From
 * there a user's action goes to a handler, which calls the rules and then redraws from what they
 * hold, so the widgets keep no choices of their own. Handlers that can alter the edit end in
 * afterUserAction, which enables OK. While showRules sets the widgets it raises showing_, so that
 * listPicked does not take the resulting signals for picks.
 */
#include "sound/frmSounds.h"

#include "core/AppState.h"
#include "core/SkipReport.h"
#include "core/Twips.h"
#include "platform/FileOpenDialog.h"
#include "platform/HelpEngine.h"
#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/posix/ByteText.h"
#include "platform/Ui.h"
#include "sound/SoundArt.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {
// Description and pattern alternate between the bars: two pairs here, WAV files and then all
// files.
constexpr char16_t kSoundFilter[] = u"ｻｳﾝﾄﾞﾌｧｲﾙ(*.WAV)|*.wav|すべてのﾌｧｲﾙ (*.*)|*.*";

bool isEnter(const QEvent* e)
{
    // The type is tested first, as the cast below holds only for key events.
    if (e->type() != QEvent::KeyPress)
        return false;
    // The main keyboard sends Key_Return and the number pad Key_Enter.
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

// ports is copied, but its members are references, so the services behind it, like state, must
// outlive the dialog.
frmSounds::frmSounds(AppState& state, const SoundDialogPorts& ports, const TabControlFactory& tabControl,
                     QWidget* parent)
    : QDialog(parent), state_(state), ports_(ports)
{
    ports_.ui.setBusyPointer(true);
    SkipReport report(ports_.ui, lcSound);
    // WavPro is read once, here; changing it later does not affect a dialog that is already built.
    const SoundDialogStyle style = state.options.WavPro ? SoundDialogStyle::Classic : SoundDialogStyle::Tabbed;
    // The rules come before any widget: style() and eventList() read them, and both builders hand
    // their list to a view as its model.
    rules_ = std::make_unique<SoundSettingsRules>(style, state, ports_.folders, ports_.sound);
    // The callbacks are set before the first folder is entered, so that a listing made during
    // construction already reaches the view.
    rules_->onSelectionChanged = [this] { showRules(); };
    rules_->onWalked = [this] { showRules(); };
    // Said once the handler that listed the folder is done, over the list with its "[..]".
    rules_->onFolderError = [this](const QString& text) {
        qCWarning(lcSound).noquote() << "A folder of sounds cannot be listed:" << text;
        // The zero timer fires once control is back in the event loop. The text is captured by
        // copy because the reference is gone by then, and with this as context a dialog destroyed
        // first drops the call.
        QTimer::singleShot(0, this, [this, text] { ports_.ui.message(text, MsgIcon::Critical, MsgButtons::Ok); });
    };
    setObjectName(QStringLiteral("frmSounds"));
    // A fixed dialog frame: title and close box, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    report.step([&] { rules_->enterFirstFolder(); });
    // A builder may throw, as the tabbed one does without a tab control; command1_ and the event
    // list may then still be null, so everything that uses them waits for built.
    const bool built = report.step([&] {
        if (style == SoundDialogStyle::Tabbed)
            buildTabbed(tabControl);
        else
            buildClassic();
    });
    if (built) {
        // Selecting the first event fills the list for it.
        report.step([&] { eventList()->setCurrentRow(0); });
        report.step([&] {
            if (style == SoundDialogStyle::Tabbed)
                layoutTabbed();
            else
                layoutClassic();
        });
        // Nothing has been edited yet. The button must exist for this, and afterUserAction is what
        // enables it again.
        command1_->setEnabled(false);
    }
    ports_.ui.setBusyPointer(false);
    report.report();
}

frmSounds::~frmSounds() = default;

// Gives null for a number the current style does not have, and for every number until the builder
// has run.
QPushButton* frmSounds::Command(int n) const
{
    switch (n) {
    case 1: return command1_;
    case 2: return command2_;
    case 3: return command3_;
    case 4: return command4_;
    case 5: return command5_;
    case 6: return command6_;
    default: return nullptr;
    }
}

QListWidget* frmSounds::eventList() const { return style() == SoundDialogStyle::Tabbed ? list3_ : list1_; }

// Fixes the size first, then centres the outer size. If the owner's frame adds 16 by 39 pixels, a
// 400 by 300 dialog is centred as 416 by 339. The centring works in twips, hence the conversion
// there and back.
void frmSounds::sizeAndCentre(const QRect& contents)
{
    const QSize size = FittedSize(contents);
    setFixedSize(size);
    // Centred as the window will stand, frame included: the frame the window manager adds is
    // taken to be the main window's; before any window is framed (offscreen) it is none.
    QSize frame(0, 0);
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        frame = owner->frameGeometry().size() - owner->size();
    const QSize outer = size + frame;
    ports_.ui.placement().moveTo(*this, QPoint(Twips::toPixels(CenteredLeft(Twips::fromPixels(outer.width()))),
                                               Twips::toPixels(CenteredTop(Twips::fromPixels(outer.height())))));
}

// ---------------------------------------------------------------- the view follows the rules

void frmSounds::showRules()
{
    // Setting the current index below emits currentChanged, which leads to listPicked; the flag
    // makes it return at once.
    showing_ = true;
    const int row = rules_->selectedRow();
    // Which widget exists tells the style: the combo box is tabbed, list2_ classic. A row of -1
    // leaves either with nothing selected.
    if (combo1_) {
        combo1_->setCurrentIndex(row);
    } else if (list2_) {
        if (row < 0) {
            list2_->selectionModel()->clear();
        } else {
            const QModelIndex index = rules_->list().index(row);
            list2_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            list2_->scrollTo(index);
        }
        folderLabel_->setText(ByteText::forDisplay(rules_->ListedFolder()));
        folderLabel_->adjustSize();
    }
    showFaces();
    showing_ = false;
}

void frmSounds::showFaces()
{
    // The classic style has no faces, so playSlot_ stays null there and showRules can call this
    // for both styles.
    if (!playSlot_)
        return;
    const TestFaces faces = rules_->faces();
    picture2_->setVisible(faces != TestFaces::NoFile);
    playSlot_->setPixmap(SoundArt::playFace(faces == TestFaces::File));
    stopSlot_->setPixmap(SoundArt::stopFace(faces == TestFaces::Playing));
}

void frmSounds::afterUserAction()
{
    // Only ever enables: once something has changed, OK stays available even if the user picks the
    // old file again.
    if (rules_->changed())
        command1_->setEnabled(true);
}

// ---------------------------------------------------------------- handlers

void frmSounds::eventSelected(int row)
{
    if (row < 0)
        return;
    SkipReport report(ports_.ui, lcSound);
    report.step([&] { rules_->selectEvent(row); });
    // Runs even when the step failed, so the view shows what the rules really hold before the
    // report appears.
    showRules();
    report.report();
}

void frmSounds::listPicked(int row)
{
    // Drops signals that are no pick: those from showRules, those from rows being added or
    // removed, an empty selection, and the second signal of one click on a row already taken.
    if (showing_ || rules_->updatingList() || row < 0 || row == rules_->selectedRow())
        return;
    rules_->userPicks(row);
    showRules();
    afterUserAction();
}

void frmSounds::startTest()
{
    if (!rules_->startTest())
        return;
    // The playing face is set before the timer starts; its delay gives the event loop time to
    // paint it before testTimerFired plays and waits.
    showFaces();
    timer1_->start();
}

void frmSounds::stopTest()
{
    rules_->stopPressed();
    showFaces();
}

void frmSounds::testTimerFired()
{
    SkipReport report(ports_.ui, lcSound);
    report.step([&] { rules_->testTimerFired(); });
    showFaces();
    report.report();
}

void frmSounds::browse()
{
    FileOpenRequest request;
    request.title = QStringLiteral(u"ﾌｧｲﾙの参照 - ") + state_.soundEvents.at(rules_->selectedEvent()).displayName;
    request.filter = QString::fromUtf16(kSoundFilter);
    request.filterIndex = 1;
    request.options = OpenOption::HideReadOnly | OpenOption::NoChangeDir | OpenOption::PathMustExist
        | OpenOption::FileMustExist;
    request.initialFolder = rules_->ListedFolder();
    request.defaultExt = QStringLiteral("wav");

    SkipReport report(ports_.ui, lcSound);
    std::optional<QString> chosen;
    // Without a chosen path the rules are not touched and OK keeps its state.
    if (report.step([&] { chosen = ports_.fileOpen.showOpen(request); }) && chosen) {
        report.step([&] { rules_->browsed(*chosen); });
        showRules();
        afterUserAction();
    }
    report.report();
}

void frmSounds::openEntry(int row)
{
    try {
        rules_->open(row);
    } catch (const PlatformError& e) {
        // A drive that cannot be read; folder, file and browser are as they were.
        qCWarning(lcSound).noquote() << "A folder of sounds cannot be opened:" << e.text();
        ports_.ui.message(e.text(), MsgIcon::Critical, MsgButtons::Ok);
    }
    showRules();
    afterUserAction();
}

void frmSounds::classicTest()
{
    SkipReport report(ports_.ui, lcSound);
    report.step([&] { rules_->test(); });
    report.report();
}

void frmSounds::showHelp()
{
    SkipReport report(ports_.ui, lcSound);
    report.step([&] { ports_.help.showContext(helpContextId_); });
    report.report();
}

void frmSounds::okClicked()
{
    ports_.ui.setBusyPointer(true);
    SkipReport report(ports_.ui, lcSound);
    // ok takes the report itself instead of running inside one step, so it can record failures of
    // single entries.
    rules_->ok(state_, ports_.settings, report);
    // The dialog closes before the report is given, whatever the report holds.
    accept();
    ports_.ui.setBusyPointer(false);
    report.report();
}

void frmSounds::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        showHelp();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e); // Esc cancels; Enter presses OK while it is enabled
}

bool frmSounds::eventFilter(QObject* watched, QEvent* e)
{
    // Pointers of the other style are null and watched is not, so those branches cannot match. The
    // page needs a new placement whenever the tab control moves it; the event still goes on to the
    // page.
    if (watched == page_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
        placeOnTab();
    } else if (watched == list3_ && isEnter(e)) {
        // Enter is swallowed in the lists, as it could otherwise reach the dialog and press the
        // default OK button.
        startTest();
        return true;
    } else if (watched == list1_ && isEnter(e)) {
        classicTest();
        return true;
    } else if (list2_ && watched == list2_ && isEnter(e)) {
        openEntry(list2_->currentIndex().row());
        return true;
    } else if (watched == playSlot_ && e->type() == QEvent::MouseButtonPress) {
        // A press starts a test only from the File face, but is consumed in the other states too.
        if (rules_->faces() == TestFaces::File)
            startTest();
        return true;
    } else if (watched == stopSlot_ && e->type() == QEvent::MouseButtonPress) {
        stopTest();
        return true;
    } else if (watched == picture2_ && e->type() == QEvent::MouseButtonPress) {
        speakerPressed_ = true;
    } else if (watched == picture2_ && e->type() == QEvent::MouseButtonRelease) {
        const auto* m = static_cast<QMouseEvent*>(e);
        // A click needs both press and release on the picture. The position is relative to it: on
        // a picture 65 pixels wide, a release at x = 64 counts and one at x = 65 does not.
        const bool click = speakerPressed_ && picture2_->rect().contains(m->position().toPoint());
        speakerPressed_ = false;
        if (click)
            startTest();
    }
    return QDialog::eventFilter(watched, e);
}
