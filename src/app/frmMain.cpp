#include "app/frmMain.h"

#include "app/Environment.h"
#include "app/FrameLayout.h"
#include "app/frmStart.h"
#include "memory/CaretPosition.h"
#include "memory/MemoryCommands.h"
#include "memory/MemoryFiles.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"
#include "platform/ClipboardService.h"
#include "platform/ColorRef.h"
#include "platform/CommonDialog.h"
#include "platform/FileSystem.h"
#include "platform/InstanceGuard.h"
#include "platform/SettingsStore.h"
#include "platform/SkipReport.h"
#include "platform/Twips.h"
#include "platform/Ui.h"
#include "settings/Settings.h"
#include "sound/SoundEvents.h"
#include "toolbar/ToolbarStrip.h"
#include "toolbar/frmToolBarS.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {
const char16_t* const kDigits[9] = {u"１(&1)", u"２(&2)", u"３(&3)", u"４(&4)", u"５(&5)",
                                   u"６(&6)", u"７(&7)", u"８(&8)", u"９(&9)"};
QString digitCaption(int n) { return QString::fromUtf16(kDigits[n - 1]); }
QByteArray numbered(const char* base, int n) { return QByteArray(base) + QByteArray::number(n); }

const QString kDesignCaret = QStringLiteral("    0:    0");
constexpr double kLabelTop = 45;       // Label1 and Label5(0) in the status bar
constexpr double kLabel1Height = 255;  // design height of the hint line
QFont statusFont(const QFont& base)
{
    QFont f(QStringLiteral(u"ＭＳ ゴシック"));
    f.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() : 9);
    f.setBold(true);
    return f;
}
} // namespace

frmMain::frmMain(AppState& state, Platform& platform) : state_(state), platform_(platform)
{
    setObjectName(QStringLiteral("frmMain"));
    buildRegions();
    buildMenus();
    viewer_ = std::make_unique<MemoryViewer>(state_, platform_.clipboard, platform_.ui,
                                             ViewWidgets{text1_, image5_, picture3_, label5_});
    commands_ = std::make_unique<MemoryCommands>(state_, platform_.clipboard, platform_.ui, *viewer_, *text1_);
    timer1_ = new QTimer(this);
    timer1_->setInterval(1);
    connect(timer1_, &QTimer::timeout, this, &frmMain::timerTick);
}

frmMain::~frmMain() = default;

// ---------------------------------------------------------------- regions

void frmMain::buildRegions()
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setMouseTracking(true);
    client_->installEventFilter(this);
    setCentralWidget(client_);

    toolbar_ = new ToolbarStrip(state_, *this, client_);
    toolbar_->setObjectName(QStringLiteral("Picture1"));

    picture3_ = new PicturePane(client_);
    picture3_->setObjectName(QStringLiteral("Picture3"));
    connect(picture3_, &PicturePane::mouseMoved, this, &frmMain::ClearHint);

    image5_ = new ImageBox(picture3_);
    image5_->setObjectName(QStringLiteral("Image5"));
    image5_->move(0, 0);
    connect(image5_, &ImageBox::mouseMoved, this, &frmMain::ClearHint);

    text1_ = new TextPane(picture3_);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->move(0, 0);
    connect(text1_, &TextPane::mouseMoved, this, &frmMain::ClearHint);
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

QAction* frmMain::addCommand(QMenu* menu, const char* name, const QString& caption, bool clears,
                             std::function<void()> handler, const QKeySequence& key)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    // Shortcuts reach commands even while the menu titles are off; start-up must not.
    connect(a, &QAction::triggered, this, [this, clears, handler = std::move(handler)] {
        if (!startupComplete())
            return;
        if (clears)
            ClearHint();
        handler();
    });
    return a;
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto title = [&](const char* name, const QString& caption, std::function<void()> onOpen) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        connect(m, &QMenu::aboutToShow, this, [this, onOpen = std::move(onOpen)] {
            ClearHint();
            onOpen();
        });
        return m;
    };

    mnuFile_ = title("mnuFile", QStringLiteral(u"形式(&C)"), [this] { setHint(state_.ToolHints[0]); });
    auto format = [this](int f) {
        return [this, f] {
            state_.TodayForm = int16_t(f);
            ApplyCurrentFormat();
        };
    };
    for (auto [name, caption, f] : {std::tuple{"mnuFileText", u"テキスト(&T)", 0},
                                    std::tuple{"mnuFileBmp", u"ビットマップ(&B)", 1},
                                    std::tuple{"mnuFileWmf", u"メタファイル(&M)", 2}}) {
        QAction* a = addCommand(mnuFile_, name, QString::fromUtf16(caption), false, format(f));
        a->setCheckable(true);
        a->setChecked(f == 0);
    }
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("mnuDash1"));
    QMenu* hyouji = mnuFile_->addMenu(QStringLiteral(u"表示(&H)"));
    hyouji->setObjectName(QStringLiteral("mnuHyouji"));
    addCommand(hyouji, "mnuHyoujiC", QStringLiteral(u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(&C)"), false,
               [this] { ShowItem(state_.TodayForm); });
    for (int n = 1; n <= 9; ++n)
        addCommand(hyouji, numbered("mnuHyouji", n), digitCaption(n), false, [this, n] { ShowItem(n + 2); });
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("mnuDash6"));
    addCommand(mnuFile_, "mnuPrint", QStringLiteral(u"印刷(&P)..."), true, [] {}, QKeySequence(Qt::CTRL | Qt::Key_P));
    addCommand(mnuFile_, "mnuPrintSet", QStringLiteral(u"プリンタの設定(&R)..."), true, [] {});
    addCommand(mnuFile_, "mnuPrintFont", QStringLiteral(u"印刷フォントの選択(&F)..."), true, [] {});
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("mnuDash2"));
    addCommand(mnuFile_, "mnuExit", QStringLiteral(u"終了(&X)"), true, [this] { close(); });

    mnuEdit_ = title("mnuEdit", QStringLiteral(u"編集(&E)"), [this] { setHint(QStringLiteral(u"表示内容を切り取ります。")); });
    auto sub = [&](const char* name, const QString& caption) {
        QMenu* m = mnuEdit_->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu* cut = sub("mnuEditCut", QStringLiteral(u"切り取り(&T)"));
    for (int n = 1; n <= 9; ++n)
        addCommand(cut, numbered("mnuEditCut", n), digitCaption(n), false, [this, n] { commands_->CutMemory(n); });
    QMenu* copy = sub("mnuEditCopy", QStringLiteral(u"コピー(&C)"));
    QAction* copyS = addCommand(copy, "mnuEditCopyS", QStringLiteral(u"選択した文字(&S)"), false,
                                [this] { commands_->CopySelection(); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    copyS->setShortcutContext(Qt::WindowShortcut);
    for (int n = 1; n <= 9; ++n)
        addCommand(copy, numbered("mnuEditCopy", n), digitCaption(n), false, [this, n] { commands_->CopyToClipboard(n + 2); });
    QMenu* paste = sub("mnuEditPasto", QStringLiteral(u"貼り付け(&P)"));
    for (int n = 1; n <= 9; ++n)
        addCommand(paste, numbered("mnuEditPasto", n), digitCaption(n), false, [this, n] { commands_->PasteToMemory(n + 2); });
    QMenu* del = sub("mnuEditDel", QStringLiteral(u"削除(&D)"));
    addCommand(del, "mnuEditDelA", QStringLiteral(u"すべて(&A)"), false, [this] { commands_->DeleteAllMemories(); },
               QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    for (int n = 1; n <= 9; ++n)
        addCommand(del, numbered("mnuEditDel", n), digitCaption(n), false, [this, n] { commands_->DeleteItem(n + 2); });
    mnuEdit_->addSeparator()->setObjectName(QStringLiteral("mnuDash3"));
    addCommand(mnuEdit_, "mnuEditClip", QStringLiteral(u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞをｸﾘｱ(&B)"), false,
               [this] { commands_->DeleteItem(state_.TodayForm); });

    mnuSet_ = title("mnuSet", QStringLiteral(u"設定(&S)"), [this] { setHint(QStringLiteral(u"ツールバーの表示有無")); });
    auto toggle = [&](const char* name, const QString& caption, std::function<void(QAction*)> onToggle) {
        QAction* a = mnuSet_->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(true);
        // Qt reverses the check mark before triggered; the handler takes the new state.
        connect(a, &QAction::triggered, this, [this, a, onToggle = std::move(onToggle)] {
            if (!startupComplete()) {
                a->setChecked(!a->isChecked());
                return;
            }
            ClearHint();
            onToggle(a);
        });
    };
    toggle("mnuSetToolC", QStringLiteral(u"ツールバー(&T)"), [this](QAction* a) { setStripVisible(toolbar_, state_.ToolbarSwitch, a->isChecked()); });
    toggle("mnuSetStatasC", QStringLiteral(u"ステータスバー(&S)"), [this](QAction* a) { setStripVisible(picture2_, state_.StatusBarSwitch, a->isChecked()); });
    toggle("mnuSetWavC", QStringLiteral(u"サウンド(&W)"), [this](QAction* a) { state_.SoundSwitch = a->isChecked(); });
    mnuSet_->addSeparator()->setObjectName(QStringLiteral("mnuDash4"));
    addCommand(mnuSet_, "mnuSetTool", QStringLiteral(u"ツールバー(&T)..."), true, [this] { openToolbarSettings(); });
    addCommand(mnuSet_, "mnuSetWav", QStringLiteral(u"サウンド(&W)..."), true, [] {});
    addCommand(mnuSet_, "mnuSetFont", QStringLiteral(u"フォント(&F)..."), true, [] {});
    addCommand(mnuSet_, "mnuSetOther", QStringLiteral(u"その他の設定(&O)..."), true, [] {});

    mnuHelp_ = title("mnuHelp", QStringLiteral(u"ﾍﾙﾌﾟ(&H)"), [this] { setHint(state_.ToolHints[20]); });
    addCommand(mnuHelp_, "mnuHelpTop", QStringLiteral(u"目次(&C)"), true, [] {}, QKeySequence(Qt::Key_F1));
    addCommand(mnuHelp_, "mnuHelpKey", QStringLiteral(u"キーワードで検索(&S)..."), true, [] {},
               QKeySequence(Qt::SHIFT | Qt::Key_F1));
    addCommand(mnuHelp_, "mnuHelpBeginer", QStringLiteral(u"ヘルプの使い方(&H)"), true, [] {});
    mnuHelp_->addSeparator()->setObjectName(QStringLiteral("mnuDash5"));
    addCommand(mnuHelp_, "mnuHelpAbout", QStringLiteral(u"バージョン情報(&A)..."), true, [] {}, QKeySequence(Qt::Key_F2));
}

QAction* frmMain::action(const char* objectName) const
{
    return findChild<QAction*>(QString::fromLatin1(objectName));
}

QMenu* frmMain::menu(const char* objectName) const
{
    return findChild<QMenu*>(QString::fromLatin1(objectName));
}

void frmMain::setMenusEnabled(bool on)
{
    for (QMenu* m : {mnuFile_, mnuEdit_, mnuSet_, mnuHelp_})
        m->menuAction()->setEnabled(on);
}

bool frmMain::startupComplete() const { return mnuFile_->menuAction()->isEnabled(); }

void frmMain::setStripVisible(QWidget* strip, bool& sw, bool on)
{
    sw = on;
    strip->setVisible(on);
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
    const char* names[3] = {"mnuFileText", "mnuFileBmp", "mnuFileWmf"};
    for (int f = 0; f < 3; ++f)
        action(names[f])->setChecked(f == state_.TodayForm);
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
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
            ClearHint();
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------- layout

void frmMain::LayoutStatusBar()
{
    StatusBarInput in;
    in.innerWidth = Twips::fromPixels(client_->width());
    in.cyaret = state_.options.Cyaret != 0;
    in.indicatorWidth = Twips::fromPixels(label5_->width());
    applyStatusBar(::LayoutStatusBar(in));
}

void frmMain::applyStatusBar(const StatusBarLayout& l)
{
    label5_->setVisible(l.indicatorVisible);
    if (l.indicatorLeft)
        label5_->move(Twips::toPixels(*l.indicatorLeft), label5_->y());
    label1_->resize(Twips::toPixels(l.hintWidth), label1_->height());
}

void frmMain::LayoutMainWindow()
{
    FrameInput in;
    in.innerWidth = Twips::fromPixels(client_->width());
    in.innerHeight = Twips::fromPixels(client_->height());
    in.minimised = isMinimized();
    in.toolbarVisible = !toolbar_->isHidden();
    in.toolbarHeight = Twips::fromPixels(toolbar_->height());
    in.statusBarVisible = !picture2_->isHidden();
    in.statusBarHeight = statusHeightTwips_;
    in.cyaret = state_.options.Cyaret != 0;
    in.indicatorWidth = Twips::fromPixels(label5_->width());
    const std::optional<FrameLayout> l = ::LayoutMainWindow(in);
    if (!l)
        return;
    applyStatusBar(l->status);
    const int w = client_->width();
    const int statusHeight = Twips::toPixels(statusHeightTwips_);
    toolbar_->setGeometry(0, 0, w, toolbar_->height());
    picture2_->setGeometry(0, client_->height() - statusHeight, w, statusHeight);
    picture3_->setGeometry(0, Twips::toPixels(l->viewTop), Twips::toPixels(l->viewWidth),
                           Twips::toPixels(l->viewHeight));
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
    if (e->type() == QEvent::WindowStateChange && !isMinimized())
        LayoutMainWindow();
}

void frmMain::ApplyDisplayFont()
{
    const FontSpec& f = state_.displayFont;
    QFont font(f.name);
    font.setPointSize(f.size > 0 ? f.size : 9);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setStrikeOut(f.strikethru);
    font.setUnderline(f.underline);
    text1_->setFont(font);
    const QColor c = colorFromRef(f.color);
    text1_->setTextColor(c);
    QPalette pal = label5_->palette();
    pal.setColor(QPalette::WindowText, c);
    label5_->setPalette(pal);
}

// ---------------------------------------------------------------- start-up

bool frmMain::load()
{
    Ui& ui = platform_.ui;
    SkipReport r(ui);
    ui.setBusyPointer(true);

    r.step([&] {
        toolbar_->clearToolPress();
        if (!FileSystem::isPresent(state_.folders.SystemDir + QString::fromUtf16(kTabControlFile)))
            ui.message(MissingTabControlMessage(state_.folders.SystemDir), MsgIcon::Information);
        platform_.dialog.HelpFile = state_.folders.AppDir + QString::fromUtf16(kHelpFile);
    });
    r.step([&] {
        const WindowPlace place = LoadSettings(platform_.settings, state_, Twips::screenSize(),
                                               int16_t(std::lround(font().pointSizeF())));
        applyWindowPlace(place);
        toolbar_->setVisible(state_.ToolbarSwitch);
        picture2_->setVisible(state_.StatusBarSwitch);
        action("mnuSetToolC")->setChecked(state_.ToolbarSwitch);
        action("mnuSetStatasC")->setChecked(state_.StatusBarSwitch);
        action("mnuSetWavC")->setChecked(state_.SoundSwitch);
    });
    r.step([&] { state_.options.SecondStart = ReadSecondStart(platform_.settings); });

    if (state_.options.SecondStart == 0 && platform_.instance.anotherRunning()) {
        if (state_.SoundSwitch)
            PlaySoundFile(platform_.sound, state_.folders, QStringLiteral("media/chord.wav"), false);
        ui.setBusyPointer(false);
        ui.message(QStringLiteral(u"このプログラムは複数起動できない設定になっています！"), MsgIcon::Critical);
        return false;
    }
    platform_.instance.hold();

    setMenusEnabled(false);
    setWindowTitle(QString::fromUtf16(kAppTitle));
    r.step([&] { toolbar_->LayoutToolbar(); }); // ends with ApplyCurrentFormat
    r.step([&] { ApplyDisplayFont(); });

    r.step([&] {
        const QFont f = statusFont(font());
        toolbar_->setFixedHeight(Twips::toPixels(toolbar_->faceHeightTwips() + 120));
        label1_->setFont(f);
        label5_->setFont(f);
        label1_->clear();
        label5_->setText(kDesignCaret);
        label5_->adjustSize();
        const double labelHeight = std::max(kLabel1Height, Twips::fromPixels(label5_->sizeHint().height()));
        label1_->setGeometry(Twips::toPixels(120), Twips::toPixels(kLabelTop), Twips::toPixels(180),
                             Twips::toPixels(labelHeight));
        label5_->setGeometry(label5_->x(), Twips::toPixels(kLabelTop), label5_->width(), Twips::toPixels(labelHeight));
        statusHeightTwips_ = 2 * kLabelTop + labelHeight + 30;
    });
    platform_.dialog.PrinterDefault = true;
    platform_.dialog.HelpCommand = 3;
    platform_.dialog.CancelError = true;

    timer1_->start();
    r.report();
    LayoutMainWindow();
    return true;
}

void frmMain::applyWindowPlace(const WindowPlace& place)
{
    setGeometry(Twips::toPixels(place.left), Twips::toPixels(place.top), Twips::toPixels(place.width),
                Twips::toPixels(place.height));
    normalPlace_ = place;
    if (place.state == 1)
        setWindowState(Qt::WindowMinimized);
    else if (place.state == 2)
        setWindowState(Qt::WindowMaximized);
}

void frmMain::timerTick()
{
    // One tick's work, even when a message box during it lets further ticks through.
    timer1_->stop();
    if (timerDone_)
        return;
    timerDone_ = true;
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
    SkipReport r(platform_.ui);
    SkipReport files(platform_.ui);
    LoadMemoryFiles(state_.folders.MemoryDir, state_.options.Pastrel == 1, platform_.clipboard, state_.bank, files);
    memoriesLoaded_ = true;
    files.report();
    ShowItem(state_.TodayForm);
    r.step([&] { PlayEventSound(platform_.sound, state_, kProgStart); });
    r.report();
}

void frmMain::FinishStartup()
{
    setMenusEnabled(true);
    platform_.ui.setBusyPointer(false);
    PlayEventSound(platform_.sound, state_, kProgStart);
}

// ---------------------------------------------------------------- close

void frmMain::closeEvent(QCloseEvent* e)
{
    // The close request never cancels: every way of closing saves and ends the process.
    shutdown();
    e->accept();
    QApplication::exit(0);
}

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
        SkipReport files(ui);
        SaveMemoryFiles(state_.folders.MemoryDir, state_.options.Pastrel == 1, platform_.clipboard, state_.bank,
                        files);
        files.report();
    }
    r.step([&] { SaveSettings(platform_.settings, state_, currentPlace()); });
    ui.setBusyPointer(false);
    r.step([&] { PlayEventSound(platform_.sound, state_, kProgEnd); });
    r.report();
}

WindowPlace frmMain::currentPlace() const
{
    WindowPlace p = normalPlace_;
    if (isMinimized())
        p.state = 1;
    else if (isMaximized())
        p.state = 2;
    else {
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
bool frmMain::IsMemoryEmpty(int item) { return commands_->IsMemoryEmpty(item); }

bool frmMain::ClipboardHasFormat(int format)
{
    try {
        return platform_.clipboard.ClipboardHasFormat(format);
    } catch (const std::exception&) {
        return false; // a refused clipboard ignores the press, without a message
    }
}

void frmMain::CopyToClipboard(int item) { commands_->CopyToClipboard(item); }
void frmMain::PasteToMemory(int item) { commands_->PasteToMemory(item); }
void frmMain::DeleteItem(int item) { commands_->DeleteItem(item); }

void frmMain::runCommand(int item)
{
    static const char* const commands[] = {"mnuPrint", "mnuPrintSet", "mnuPrintFont", "mnuExit", "mnuSetTool",
                                           "mnuSetWav", "mnuSetFont", "mnuSetOther", "mnuHelpTop"};
    if (item >= 12 && item <= 20)
        action(commands[item - 12])->trigger();
}

void frmMain::openToolbarSettings()
{
    frmToolBarS dlg(state_, platform_.settings, platform_.ui,
                    [this] {
                        toolbar_->relayout();
                        LayoutMainWindow();
                    },
                    this);
    dlg.onHelpContext = onHelpContext;
    dlg.exec();
}
