/*
 * Runs the main window from start-up to the end of the process: it builds the panes, menus and
 * status bar, lays them out, and carries commands from menus and toolbar to the router. Start-up
 * is in two parts: load() reads the settings and prepares the window, then a timer tick loads the
 * memories and, directly or through the title window, opens the menus. Flags record how far this
 * has come, and both runEntry() and shutdown() depend on them. Sizes are worked out in twips and
 * turned into pixels when they are given to widgets.
 */
#include "app/frmMain.h"

#include "app/Environment.h"
#include "app/FrameLayout.h"
#include "app/frmStart.h"
#include "app/MenuStyle.h"
#include "app/MenuTable.h"
#include "core/SkipReport.h"
#include "core/Twips.h"
#include "help/ProgramIcon.h"
#include "memory/CaretPosition.h"
#include "memory/MemoryCommands.h"
#include "memory/MemoryFiles.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"
#include "platform/ClipboardService.h"
#include "platform/ColorRef.h"
#include "platform/FileSystem.h"
#include "platform/Logging.h"
#include "platform/fontconfig/Fonts.h"
#include "platform/HelpEngine.h"
#include "platform/posix/InstanceGuard.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "settings/Settings.h"
#include "sound/SoundEvents.h"
#include "toolbar/ToolbarStrip.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {

// The indicator's text at start. load() also measures it to get the indicator's smallest width.
const QString kDesignCaret = QStringLiteral("    0:    0");
constexpr double kLabelTop = 45;       // Label1 and Label5(0) in the status bar
constexpr double kLabel1Height = 255;  // design height of the hint line
// pointSizeF() is -1 for a font whose size was set in pixels; 9 points is used then.
QFont statusFont(const QFont& base)
{
    QFont f(QStringLiteral(u"ＭＳ ゴシック"));
    f.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() : 9);
    f.setBold(true);
    return f;
}
} // namespace

// The order matters: the viewer is given the panes that buildRegions() makes, the commands need
// the viewer, and the router needs both. buildMenus() comes after them because it ends by asking
// the router for the check marks. The timer is only prepared here; load() starts it.
frmMain::frmMain(AppState& state, Platform& platform) : state_(state), platform_(platform)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ProgramIcon());
    buildRegions();
    viewer_ = std::make_unique<MemoryViewer>(state_, platform_.clipboard, platform_.ui,
                                             ViewWidgets{text1_, image5_, picture3_, label5_});
    commands_ = std::make_unique<MemoryCommands>(state_, platform_.clipboard, platform_.ui, *viewer_, *text1_);
    router_ = std::make_unique<CommandRouter>(state_, platform_, *commands_, *viewer_,
                                              static_cast<MainWindowPort&>(*this), onHelpContext);
    buildMenus();
    timer1_ = new QTimer(this);
    // In milliseconds. The timer repeats, and timerTick() relies on that to look again until the
    // window has been painted.
    timer1_->setInterval(1);
    connect(timer1_, &QTimer::timeout, this, &frmMain::timerTick);
}

frmMain::~frmMain() = default;

// ---------------------------------------------------------------- regions

void frmMain::buildRegions()
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    // Without tracking, moves arrive only while a mouse button is held down, and hints would not
    // follow the pointer.
    client_->setMouseTracking(true);
    client_->installEventFilter(this);
    setCentralWidget(client_);

    toolbar_ = new ToolbarStrip(state_, *this, client_);
    toolbar_->setObjectName(QStringLiteral("Picture1"));

    picture3_ = new PicturePane(client_);
    picture3_->setObjectName(QStringLiteral("Picture3"));
    connect(picture3_, &PicturePane::mouseMoved, this, &frmMain::ClearHint);

    // The picture box and the text pane share the same corner of Picture3, one over the other. The
    // viewer is given both of them.
    image5_ = new ImageBox(picture3_);
    image5_->setObjectName(QStringLiteral("Image5"));
    image5_->move(0, 0);
    connect(image5_, &ImageBox::mouseMoved, this, &frmMain::ClearHint);

    text1_ = new TextPane(picture3_);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->move(0, 0);
    connect(text1_, &TextPane::mouseMoved, this, &frmMain::ClearHint);
    // The caret can move by key, by mouse or when the pane gets the focus, so each of the three
    // refreshes the indicator.
    connect(text1_, &TextPane::keyReleased, this, [this] { viewer_->UpdateCaretPosition(); });
    connect(text1_, &TextPane::mouseReleased, this, [this] { viewer_->UpdateCaretPosition(); });
    connect(text1_, &TextPane::focusReceived, this, [this] { viewer_->UpdateCaretPosition(); });

    picture2_ = new QWidget(client_);
    picture2_->setObjectName(QStringLiteral("Picture2"));
    picture2_->setMouseTracking(true);
    picture2_->installEventFilter(this);
    picture2_->setAutoFillBackground(true);

    label1_ = new QLabel(picture2_);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label1_->setMouseTracking(true);
    label1_->installEventFilter(this);

    label5_ = new QLabel(kDesignCaret, picture2_);
    label5_->setObjectName(QStringLiteral("Label5_0"));
    label5_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label5_->setMouseTracking(true);
    label5_->installEventFilter(this);
    label5_->setAlignment(Qt::AlignCenter);
}

// ---------------------------------------------------------------- menus

void frmMain::buildMenus()
{
    // Indexed by depth, so an entry of depth d hangs under parents[d - 1]. "mnuFile" fills slot 0
    // and "mnuHyouji" slot 1; "mnuHyouji1" at depth 2 then goes under slot 1, and "mnuDash6" at
    // depth 1 is back under slot 0. Slot 1 keeps its old submenu after a new title, so a depth 2
    // entry needs its submenu row before it.
    QMenu* parents[2] = {}; // the open title and submenu
    for (const MenuEntry& e : MenuTable()) {
        QMenu* parent = e.depth > 0 ? parents[e.depth - 1] : nullptr;
        switch (e.kind) {
        case MenuEntry::Kind::Title:
        case MenuEntry::Kind::Submenu: {
            QMenu* m = parent ? parent->addMenu(e.caption) : menuBar()->addMenu(e.caption);
            m->setObjectName(e.name);
            // Set on each menu, since a widget's style is not passed to its children. setStyle()
            // does not take ownership either, which is why one shared style can serve them all.
            m->setStyle(MenuStyle::shared());
            m->menuAction()->setObjectName(e.name);
            parents[e.depth] = m;
            if (e.kind == MenuEntry::Kind::Title) {
                titles_.append(m);
                // Clearing first also hides the toolbar's name label, which setHint() alone would
                // leave showing.
                connect(m, &QMenu::aboutToShow, this, [this, hint = e.hint] {
                    ClearHint();
                    setHint(hint);
                });
            }
            break;
        }
        case MenuEntry::Kind::Separator: parent->addSeparator()->setObjectName(e.name); break;
        case MenuEntry::Kind::Command:
        case MenuEntry::Kind::Toggle: {
            QAction* a = parent->addAction(e.caption);
            a->setObjectName(e.name);
            a->setShortcut(e.key);
            a->setCheckable(e.checkable);
            // The captured pointer is into the static table, so it outlives the action.
            connect(a, &QAction::triggered, this, [this, entry = &e] { runEntry(*entry); });
            // Kept so that syncChecks() can go from each action to its command without searching.
            actions_.append({a, &e});
            break;
        }
        }
    }
    syncChecks();
}

// The one way to the router for menu entries, shortcuts and toolbar buttons. The marks are
// synchronised even when the command was held back, because by then the click has already turned
// the mark.
void frmMain::runEntry(const MenuEntry& e)
{
    // Shortcuts reach commands even while the menu titles are off; start-up must not.
    if (startupComplete_) {
        if (e.clearsHint)
            ClearHint();
        router_->run(e.command);
    }
    // Qt turns a checkable entry's mark itself; the program state decides it.
    syncChecks();
}

// Goes through the menu entry, so a command started from elsewhere empties the hint line and
// updates the marks just as its menu entry does. A command without an entry is ignored.
void frmMain::run(Command command)
{
    if (const MenuEntry* e = MenuEntryFor(command))
        runEntry(*e);
}

// A command for which the router gives no answer keeps its mark as it is. setChecked() does not
// emit triggered, so setting a mark cannot run the command again. The router is missing until the
// constructor has made it, hence the test.
void frmMain::syncChecks()
{
    if (!router_)
        return;
    for (const auto& [a, e] : actions_) {
        if (const std::optional<bool> on = router_->checked(e->command))
            a->setChecked(*on);
    }
}

// A menu and its menuAction() carry the same name; the type asked for tells them apart. The result
// is null for an unknown name.
QAction* frmMain::action(const char* objectName) const
{
    return findChild<QAction*>(QString::fromLatin1(objectName));
}

QMenu* frmMain::menu(const char* objectName) const
{
    return findChild<QMenu*>(QString::fromLatin1(objectName));
}

// Turns off just the titles, which keeps the menus from being opened but leaves the actions inside
// enabled.
void frmMain::setMenusEnabled(bool on)
{
    for (QMenu* m : titles_)
        m->menuAction()->setEnabled(on);
}

// Visibility is set before the layout, which reads it to decide how much room the view gets.
void frmMain::applySwitches()
{
    toolbar_->setVisible(state_.ToolbarSwitch);
    picture2_->setVisible(state_.StatusBarSwitch);
    LayoutMainWindow();
}

// The layout reads the toolbar's height, so the toolbar has to settle first.
void frmMain::relayoutToolbar()
{
    toolbar_->relayout();
    LayoutMainWindow();
}

// ---------------------------------------------------------------- hints and view

void frmMain::ClearHint()
{
    toolbar_->hideNameLabel();
    label1_->clear();
}

QString frmMain::hint() { return label1_->text(); }
void frmMain::setHint(const QString& text) { label1_->setText(text); }

void frmMain::ShowItem(int item) { viewer_->ShowItem(item); }

void frmMain::ApplyCurrentFormat()
{
    toolbar_->showCurrentFormat(state_.TodayForm);
    syncChecks();
}

// Watches the client area, the status bar and its two labels. A layout request is acted on and
// still passed on, while moves over the labels end here.
bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    // A new caption of the caret indicator asks its parent for a layout (QLabel::setText
    // updates its geometry): the indicator takes its text's width and the hint line gives way.
    if (watched == picture2_ && e->type() == QEvent::LayoutRequest)
        LayoutMainWindow();
    if (e->type() == QEvent::MouseMove) {
        // The labels take their moves, or the status bar behind them would clear the hint.
        if (watched == label1_) {
            toolbar_->hideNameLabel();
            label1_->setText(QStringLiteral(u"ここに説明が表示されます。"));
            return true;
        }
        if (watched == label5_) {
            toolbar_->hideNameLabel();
            label1_->setText(QStringLiteral(u"ｷｬﾚｯﾄの位置「列：行 (X:Y)」を表示"));
            return true;
        } else {
            // The pointer is over the bare client area or status bar, where nothing has a hint.
            ClearHint();
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------- layout

void frmMain::applyStatusBar(const StatusBarLayout& l)
{
    // A missing left edge means the indicator stays where it is. Tops and heights are taken over
    // unchanged, because load() has fixed them from the font.
    label5_->setVisible(l.indicatorVisible);
    const int left = l.indicatorLeft ? Twips::toPixels(*l.indicatorLeft) : label5_->x();
    label5_->setGeometry(left, label5_->y(), Twips::toPixels(l.indicatorWidth), label5_->height());
    label1_->resize(Twips::toPixels(l.hintWidth), label1_->height());
}

void frmMain::LayoutMainWindow()
{
    // Collects the current sizes in twips, lets the free function of the same name do the
    // arithmetic, and applies the answer.
    FrameInput in;
    in.innerWidth = Twips::fromPixels(client_->width());
    in.innerHeight = Twips::fromPixels(client_->height());
    in.minimised = isMinimized();
    // isHidden() and not isVisible(): load() can lay out before the window is shown, and until
    // then isVisible() is false for all children, so both bars would count as switched off.
    in.toolbarVisible = !toolbar_->isHidden();
    in.toolbarHeight = Twips::fromPixels(toolbar_->height());
    in.statusBarVisible = !picture2_->isHidden();
    in.statusBarHeight = statusHeightTwips_;
    in.cyaret = state_.options.Cyaret != 0;
    // The width the present text needs, along with the smallest width measured in load().
    in.indicatorWidth = Twips::fromPixels(label5_->sizeHint().width());
    in.indicatorMinWidth = indicatorDesignTwips_;
    // The :: is needed, as the plain name would find this member. No result means there is nothing
    // to apply, and the widgets keep their last geometry.
    const std::optional<FrameLayout> l = ::LayoutMainWindow(in);
    if (!l)
        return;
    applyStatusBar(l->status);
    const int w = client_->width();
    // Converted once and used for both top and height, so the bar ends exactly at the client
    // area's lower edge.
    const int statusHeight = Twips::toPixels(statusHeightTwips_);
    toolbar_->setGeometry(0, 0, w, toolbar_->height());
    picture2_->setGeometry(0, client_->height() - statusHeight, w, statusHeight);
    picture3_->setGeometry(0, Twips::toPixels(l->viewTop), Twips::toPixels(l->viewWidth),
                           Twips::toPixels(l->viewHeight));
    // Relative to Picture3, its parent, hence the corner at 0, 0.
    text1_->setGeometry(0, 0, Twips::toPixels(l->textWidth), Twips::toPixels(l->textHeight));
}

void frmMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    LayoutMainWindow();
}

void frmMain::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // A window coming back from the minimised state, or switching between normal and maximised, is
    // laid out again here.
    if (e->type() == QEvent::WindowStateChange && !isMinimized())
        LayoutMainWindow();
}

QString frmMain::paneText() { return text1_->text(); }

// The colour goes to the caret indicator as well as the text; the indicator keeps its own font,
// which load() sets.
void frmMain::ApplyDisplayFont()
{
    const FontSpec& f = state_.displayFont;
    text1_->setFont(toQFont(toFontFields(f), 9));
    const QColor c = colorFromRef(f.color);
    text1_->setTextColor(c);
    QPalette pal = label5_->palette();
    pal.setColor(QPalette::WindowText, c);
    label5_->setPalette(pal);
}

// ---------------------------------------------------------------- start-up

bool frmMain::load()
{
    // Gives false when a second copy may not start, and true once the timer is running. The
    // settings must be read before the second-start test, the toolbar, the fonts and the sizes,
    // which all use them. The memories are not read here but in the tick that follows.
    Ui& ui = platform_.ui;
    SkipReport r(ui);
    ui.setBusyPointer(true);

    // First, so that it is read before anything drawn in the missing fonts.
    if (!JapaneseFontInstalled()) {
        qCWarning(lcFonts).noquote() << "No installed font can show Japanese (best family found:"
                                     << (JapaneseUiFamily().isEmpty() ? QStringLiteral("none") : JapaneseUiFamily())
                                     << "); told the user to install one";
        ui.message(NoJapaneseFontMessage(), MsgIcon::Exclamation);
    }
    r.step([&] {
        toolbar_->clearToolPress();
        const QString tabControl = state_.folders.SystemDir + QString::fromUtf16(kTabControlFile);
        // The missing component is logged and reported, but the start goes on.
        if (!FileSystem::isPresent(tabControl)) {
            qCWarning(lcApp).noquote() << "Tab control component missing, sound settings unavailable:" << tabControl;
            ui.message(MissingTabControlMessage(state_.folders.SystemDir), MsgIcon::Information);
        }
        platform_.help.setHelpFile(state_.folders.AppDir + QString::fromUtf16(kHelpFile));
    });
    r.step([&] {
        // Fills state_ and returns the saved window place. The font size is handed over as a whole
        // number, so 9.75 points goes in as 10.
        const WindowPlace place = LoadSettings(platform_.settings, state_, Twips::screenSize(),
                                               int16_t(std::lround(font().pointSizeF())));
        applyWindowPlace(place);
        toolbar_->setVisible(state_.ToolbarSwitch);
        picture2_->setVisible(state_.StatusBarSwitch);
        syncChecks();
    });
    // The start sound comes right after the window shows; the player gets ready meanwhile.
    PrepareEventSound(platform_.sound, state_, kProgStart);

    // The other copy is looked for only when a second start is forbidden. Leaving here comes
    // before hold() and before the timer starts, so no memories are loaded and startupComplete_
    // stays false.
    if (state_.options.SecondStart == 0 && platform_.instance.anotherRunning()) {
        if (state_.SoundSwitch)
            PlaySoundFile(platform_.sound, state_.folders, QStringLiteral("media/chord.wav"), false);
        ui.setBusyPointer(false);
        qCWarning(lcApp) << "Another copy is running and a second start is not allowed (SecondStart=0); not starting";
        ui.message(QStringLiteral(u"このプログラムは複数起動できない設定になっています！"), MsgIcon::Critical);
        return false;
    }
    // Reached only by a copy that goes on; shutdown() gives it up after saving.
    platform_.instance.hold();

    // Off until FinishStartup(), since the memories are not loaded yet.
    setMenusEnabled(false);
    setWindowTitle(QString::fromUtf16(kAppTitle));
    r.step([&] { toolbar_->LayoutToolbar(); }); // ends with ApplyCurrentFormat
    r.step([&] { ApplyDisplayFont(); });

    r.step([&] {
        // The fonts have to be set before anything is measured. The indicator is then fitted to
        // its start text, and that width becomes the minimum LayoutMainWindow() uses later.
        const QFont f = statusFont(font());
        toolbar_->setFixedHeight(Twips::toPixels(toolbar_->faceHeightTwips() + 120));
        label1_->setFont(f);
        label5_->setFont(f);
        label1_->clear();
        label5_->setText(kDesignCaret);
        label5_->adjustSize();
        indicatorDesignTwips_ = Twips::fromPixels(label5_->width());
        // A font taller than the design makes the labels, and with them the bar, grow instead of
        // cutting the text.
        const double labelHeight = std::max(kLabel1Height, Twips::fromPixels(label5_->sizeHint().height()));
        label1_->setGeometry(Twips::toPixels(120), Twips::toPixels(kLabelTop), Twips::toPixels(180),
                             Twips::toPixels(labelHeight));
        label5_->setGeometry(label5_->x(), Twips::toPixels(kLabelTop), label5_->width(), Twips::toPixels(labelHeight));
        // The label's height with its top margin above and below, plus 30 twips. At the design
        // height of 255 this is 90 + 255 + 30 = 375.
        statusHeightTwips_ = 2 * kLabelTop + labelHeight + 30;
    });

    // Started before the timer, because timerTick() measures its longest wait for the first paint
    // from here.
    sinceLoad_.start();
    timer1_->start();
    r.report();
    // Needs the status bar height and the indicator width set in the step above.
    LayoutMainWindow();
    return true;
}

void frmMain::applyWindowPlace(const WindowPlace& place)
{
    // The normal place is given before the window is minimised or maximised, so that it has a
    // place to return to. Any state other than 1 or 2 leaves it normal.
    platform_.ui.placement().place(*this, QRect(Twips::toPixels(place.left), Twips::toPixels(place.top),
                                                Twips::toPixels(place.width), Twips::toPixels(place.height)));
    // Remembered for currentPlace(), which cannot read a normal place from a minimised or
    // maximised window.
    normalPlace_ = place;
    if (place.state == 1)
        setWindowState(Qt::WindowMinimized);
    else if (place.state == 2)
        setWindowState(Qt::WindowMaximized);
}

void frmMain::keepFrameOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Where the compositor places the window, it keeps it on the screen itself.
    if (!screen || windowState() != Qt::WindowNoState || !platform_.ui.placement().placesWindows())
        return;
    // The place is on the screen already; the frame the window manager put around it may not be.
    const QRect client = geometry(), framed = frameGeometry();
    // The width of each border is the distance between the matching edges of the two rectangles:
    // with the client's left at 108 and the frame's at 100, the left border is 8 pixels. QRect's
    // right() and bottom() lie one pixel inside the true edge, but as both rectangles do this it
    // cancels out.
    const FrameWidths frame{Twips::fromPixels(client.left() - framed.left()), Twips::fromPixels(client.top() - framed.top()),
                            Twips::fromPixels(framed.right() - client.right()),
                            Twips::fromPixels(framed.bottom() - client.bottom())};
    // FrameOnScreen() is given positions relative to the screen's own corner. On a screen that
    // begins at x = 1920, a window at 2000 is passed as 80 pixels in twips, and translated() adds
    // the 1920 again afterwards.
    const QRect s = screen->geometry();
    const ClientPlace fitted = FrameOnScreen(
        {Twips::fromPixels(client.left() - s.left()), Twips::fromPixels(client.top() - s.top()),
         Twips::fromPixels(client.width()), Twips::fromPixels(client.height())},
        frame, Twips::fromPixels(s.width()), Twips::fromPixels(s.height()), kDefaultWindowWidth, kDefaultWindowHeight);
    const QRect moved = Twips::toPixels(fitted.left, fitted.top, fitted.width, fitted.height).translated(s.topLeft());
    // A window that already fits is not placed again.
    if (moved != client)
        platform_.ui.placement().place(*this, moved);
}

// Does the second half of the start exactly once. Until the window is exposed it returns with the
// timer still running, but waits no longer than kPaintWaitMs after load().
void frmMain::timerTick()
{
    // A timer's tick comes after the window's paint, as on the platform the program was made
    // for: the main window is on screen before the tick's work (memories, title window) runs.
    // Not for a window that starts minimized or never gets on screen: it would wait in vain.
    const QWindow* native = windowHandle();
    if (isVisible() && !isMinimized() && native && !native->isExposed() && sinceLoad_.elapsed() < kPaintWaitMs)
        return; // the timer ticks again
    // One tick's work, even when a message box during it lets further ticks through.
    timer1_->stop();
    // Stopping the timer does not take back a tick already on its way, so the flag is tested as
    // well. It is set before the work starts, because that work can show messages and let events
    // through.
    if (timerDone_)
        return;
    timerDone_ = true;
    // Not possible earlier: the frame's size is known only once the window is on screen.
    keepFrameOnScreen();
    // A value other than 0 means no title window: both halves then run at once, one after the
    // other. Otherwise the title window is handed them as callbacks.
    if (state_.options.TitleLogo != 0) {
        RunStartupWork();
        FinishStartup();
    } else {
        // The title window deletes itself when it closes.
        auto* splash = new frmStart(platform_.ui, [this] { RunStartupWork(); }, [this] { FinishStartup(); });
        splash->show();
    }
}

void frmMain::RunStartupWork()
{
    // Loads the memories, shows the current format and asks for the start sound. Commands stay
    // blocked until FinishStartup().
    SkipReport r(platform_.ui);
    SkipReport files(platform_.ui, lcMemory);
    const bool restore = state_.options.Pastrel == 1;
    // Where the clipboard takes our data only after the window's first input, the kept
    // clipboard waits for it; the clipboard is not known meanwhile.
    if (restore && !platform_.clipboard.ClipboardSettable()) {
        // Must exist before LoadMemoryFiles() is called, which gets its address or null. While it
        // holds a value the clipboard has not been put back, and shutdown() reads it in that
        // sense.
        keptClipboard_.emplace();
        state_.ClipboardUnknown = true;
        // The callback may come after the window is gone; the QPointer is null then and nothing is
        // done.
        platform_.clipboard.ClipboardWhenSettable([self = QPointer<frmMain>(this)] {
            if (self)
                self->restoreKeptClipboard();
        });
    }
    LoadMemoryFiles(state_.folders.MemoryDir, restore, platform_.clipboard, state_.bank, files,
                    keptClipboard_ ? &*keptClipboard_ : nullptr);
    // From here on the bank stands for what is in the files, and shutdown() may write it back.
    memoriesLoaded_ = true;
    files.report();
    // Comes after the load so that the view has the loaded contents to show.
    ShowItem(state_.TodayForm);
    r.step([&] { playStartSound(); });
    r.report();
}

void frmMain::FinishStartup()
{
    // Lets runEntry() pass commands to the router; until now menu, shortcut and toolbar commands
    // were dropped.
    startupComplete_ = true;
    setMenusEnabled(true);
    platform_.ui.setBusyPointer(false);
    playStartSound();
}

void frmMain::playStartSound()
{
    // Both ends of the start ask for it; it is heard once. Behind the title window the second
    // request comes a second later and would play it again after the first.
    if (startSoundPlayed_)
        return;
    // The flag is set after the call, so if playing throws, the second request tries again.
    PlayEventSound(platform_.sound, state_, kProgStart);
    startSoundPlayed_ = true;
}

// ---------------------------------------------------------------- close

void frmMain::closeEvent(QCloseEvent* e)
{
    // The close request never cancels: every way of closing saves and ends the process.
    shutdown();
    e->accept();
    // Ends the event loop even if another window, such as the title window, is still open.
    QApplication::exit(0);
}

// Saves once, however often it is called. The memories and settings are written first, then the
// instance is released, and the end sound and the clipboard come last, so a new copy finds
// complete files while this one finishes.
void frmMain::shutdown()
{
    if (closing_)
        return;
    closing_ = true;
    Ui& ui = platform_.ui;
    SkipReport r(ui);
    ui.setBusyPointer(true);
    viewer_->showEmptyText();
    // Closed before the memories were read (a kill or logout during start-up): the empty
    // bank would delete every memory file.
    if (memoriesLoaded_) {
        // The clipboard is saved under the same option that restores it at start, and only if
        // nothing is still waiting: with Pastrel at 1 but keptClipboard_ set, the argument is
        // false.
        SkipReport files(ui, lcMemory);
        // A kept clipboard never put back stays in its files: the clipboard holds none of it.
        SaveMemoryFiles(state_.folders.MemoryDir, state_.options.Pastrel == 1 && !keptClipboard_,
                        platform_.clipboard, state_.bank, files);
        files.report();
    }
    r.step([&] { SaveSettings(platform_.settings, state_, currentPlace()); });
    // Everything is written: a new start is let in while this copy ends (its end sound).
    platform_.instance.release();
    ui.setBusyPointer(false);
    r.step([&] { PlayEventSound(platform_.sound, state_, kProgEnd); });
    // Comes after SaveMemoryFiles(), which still works with the clipboard.
    r.step([&] { keepClipboard(); });
    r.report();
}

void frmMain::restoreKeptClipboard()
{
    // Nothing is waiting, or shutdown() has begun and has already decided to leave the kept
    // clipboard in its files.
    if (!keptClipboard_ || closing_)
        return;
    SkipReport files(platform_.ui, lcMemory);
    RestoreClipboard(platform_.clipboard, *keptClipboard_, files);
    // The waiting content is dropped and the clipboard marked as known before the view is
    // refreshed, so the refresh no longer meets the unknown state.
    keptClipboard_.reset();
    state_.ClipboardUnknown = false;
    // Only a view showing the clipboard needs drawing again; a memory on display has not changed.
    if (const std::optional<Item> shown = viewer_->shownItem(); shown && shown->isClipboard())
        viewer_->ShowItem(*shown);
    files.report();
}

void frmMain::keepClipboard()
{
    // Our clipboard content would otherwise end with the process.
    platform_.clipboard.ClipboardOutliveExit();
}

// The place SaveSettings() stores. A minimised or maximised window keeps the position and size
// from applyWindowPlace() and changes just the state, so the size of a full screen is not saved as
// the normal one.
WindowPlace frmMain::currentPlace() const
{
    WindowPlace p = normalPlace_;
    if (isMinimized())
        p.state = 1;
    else if (isMaximized())
        p.state = 2;
    else {
        // The client area without its frame, matching what applyWindowPlace() hands back at the
        // next start.
        p.state = 0;
        const QRect g = geometry();
        p.left = Twips::fromPixels(g.x());
        p.top = Twips::fromPixels(g.y());
        p.width = Twips::fromPixels(g.width());
        p.height = Twips::fromPixels(g.height());
    }
    return p;
}

// ---------------------------------------------------------------- toolbar host

void frmMain::setTodayForm(int format) { state_.TodayForm = int16_t(format); }

// Turns a toolbar index into an item using the format current at the moment of the call, so the
// same index can mean another item after setTodayForm().
Item frmMain::itemAt(int index) const { return Item::fromIndex(index, state_.currentFormat()); }
bool frmMain::IsMemoryEmpty(int item) { return commands_->IsMemoryEmpty(itemAt(item)); }

bool frmMain::ClipboardHasFormat(int format)
{
    // Formats here count one higher than ClipFormat, hence the subtraction below. The range test
    // keeps the cast from making a value outside the known formats.
    if (format < kCfText || format > kCfMetafile)
        return false;
    try {
        return platform_.clipboard.ClipboardHasFormat(ClipFormat(format - 1));
    } catch (const std::exception&) {
        return false; // a refused clipboard ignores the press, without a message
    }
}

void frmMain::CopyToClipboard(int item) { commands_->CopyToClipboard(itemAt(item)); }
void frmMain::PasteToMemory(int item) { commands_->PasteToMemory(itemAt(item)); }
void frmMain::DeleteItem(int item) { commands_->DeleteItem(itemAt(item)); }

// A press takes the same path as a menu entry, through run() and runEntry(), so it is ignored
// during start-up as well. Buttons without a command do nothing here.
void frmMain::runCommand(int item)
{
    if (const std::optional<Command> c = CommandForButton(item))
        run(*c);
}
