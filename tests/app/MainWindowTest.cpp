/*
 * Drives a real frmMain over recording doubles and a temporary program folder, and checks what it
 * shows, saves, logs, plays and puts on the clipboard. The window tests share one order: settings,
 * files and locks are set up first, then the window is built on the state and platform, load()
 * accepts or refuses the start, and a later start-up tick does the rest, awaited with waitFor.
 * After that a test triggers menu actions, sends events or closes the window, and reads the
 * outcome from widgets, state and doubles. Two further tests call FindFolders on real directories
 * without a window.
 */
#include "FakeClipboard.h"
#include "FakeFileOpenDialog.h"
#include "FakeFontDialog.h"
#include "FakePrinterDialog.h"
#include "LogCapture.h"
#include "MainWindowDoubles.h"
#include "MemorySettingsStore.h"
#include "RecordingHelp.h"
#include "RecordingPrinter.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "app/Accessibility.h"
#include "app/Environment.h"
#include "app/frmMain.h"
#include "memory/MemoryFiles.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"
#include "platform/FileSystem.h"
#include "platform/posix/InstanceGuard.h"
#include "platform/qt/QtWindowPlacement.h"
#include "toolbar/ToolbarStrip.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A main window over test doubles and a temporary program folder.
class MainWindow : public ::testing::Test, protected MainWindowDoubles {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(dir.isValid());
        prepareProgramFolder();
    }

    // Loads the window and runs its start-up tick.
    frmMain& start()
    {
        // The new window is constructed before the assignment destroys an old one, so a test that
        // starts twice resets the pointer first to keep the two from overlapping.
        window = std::make_unique<frmMain>(state, platform);
        // A refused load has no start-up to wait for, so the wait is skipped and the result kept
        // in loaded for the test to check. ASSERT macros cannot be used in this function because
        // it returns a value.
        loaded = window->load();
        if (loaded) {
            EXPECT_TRUE(waitFor([&] { return window->startupComplete(); }));
        }
        return *window;
    }

    // Being a member of the derived class, the window is destroyed before the state and platform
    // in the base class that it was built on.
    std::unique_ptr<frmMain> window;
    bool loaded = false;
};

// One expected menu entry: the name that action() looks up, the exact caption with its & mnemonic,
// and the shortcut. An empty key is an expectation too: the entry must have no shortcut.
struct MenuItem {
    const char* name;
    const char16_t* caption;
    QKeySequence key;
};
} // namespace

TEST_F(MainWindow, HasTheWholeMenuTree)
{
    frmMain& w = start();
    // Captions are compared character for character, so half-width kana and full-width digits must
    // stay as they are typed here; the other width would be a different string.
    const MenuItem items[] = {
        {"mnuFileText", u"テキスト(&T)", {}},
        {"mnuFileBmp", u"ビットマップ(&B)", {}},
        {"mnuFileWmf", u"メタファイル(&M)", {}},
        {"mnuHyoujiC", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(&C)", {}},
        {"mnuHyouji9", u"９(&9)", {}},
        {"mnuPrint", u"印刷(&P)...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"mnuPrintSet", u"プリンタの設定(&R)...", {}},
        {"mnuPrintFont", u"印刷フォントの選択(&F)...", {}},
        {"mnuExit", u"終了(&X)", {}},
        {"mnuEditCut1", u"１(&1)", {}},
        {"mnuEditCopyS", u"選択した文字(&S)", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"mnuEditCopy5", u"５(&5)", {}},
        {"mnuEditPasto3", u"３(&3)", {}},
        {"mnuEditDelA", u"すべて(&A)", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {"mnuEditDel9", u"９(&9)", {}},
        {"mnuEditClip", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞをｸﾘｱ(&B)", {}},
        {"mnuSetToolC", u"ツールバー(&T)", {}},
        {"mnuSetStatasC", u"ステータスバー(&S)", {}},
        {"mnuSetWavC", u"サウンド(&W)", {}},
        {"mnuSetTool", u"ツールバー(&T)...", {}},
        {"mnuSetWav", u"サウンド(&W)...", {}},
        {"mnuSetFont", u"フォント(&F)...", {}},
        {"mnuSetOther", u"その他の設定(&O)...", {}},
        {"mnuHelpTop", u"目次(&C)", QKeySequence(Qt::Key_F1)},
        {"mnuHelpKey", u"キーワードで検索(&S)...", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {"mnuHelpBeginer", u"ヘルプの使い方(&H)", {}},
        {"mnuHelpAbout", u"バージョン情報(&A)...", QKeySequence(Qt::Key_F2)},
    };
    for (const MenuItem& m : items) {
        QAction* a = w.action(m.name);
        // Stops at a missing entry, since the next lines dereference the pointer.
        ASSERT_NE(a, nullptr) << m.name;
        EXPECT_EQ(a->text(), QString::fromUtf16(m.caption)) << m.name;
        EXPECT_EQ(a->shortcut(), m.key) << m.name;
    }
    const QList<QAction*> titles = w.menuBar()->actions();
    // Fatal on a wrong count, because the four titles are then read by index.
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles[0]->text(), QStringLiteral(u"形式(&C)"));
    EXPECT_EQ(titles[1]->text(), QStringLiteral(u"編集(&E)"));
    EXPECT_EQ(titles[2]->text(), QStringLiteral(u"設定(&S)"));
    EXPECT_EQ(titles[3]->text(), QStringLiteral(u"ﾍﾙﾌﾟ(&H)"));
    const QStringList editSubs{QStringLiteral(u"切り取り(&T)"), QStringLiteral(u"コピー(&C)"),
                               QStringLiteral(u"貼り付け(&P)"), QStringLiteral(u"削除(&D)")};
    QStringList found;
    // An action with a menu of its own is a submenu; plain entries are passed over. The list
    // comparison below checks the order as well as the captions.
    for (QAction* a : w.menu("mnuEdit")->actions())
        if (a->menu())
            found << a->text();
    EXPECT_EQ(found, editSubs);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pastrel for Windows"));
}

// Uses load() directly, since start() would wait past the very state under test: loaded, but with
// the start-up tick still to come.
TEST_F(MainWindow, MenusStayOffUntilTheStartHasRun)
{
    window = std::make_unique<frmMain>(state, platform);
    ASSERT_TRUE(window->load());
    EXPECT_FALSE(window->startupComplete());
    EXPECT_TRUE(ui.busy);
    EXPECT_EQ(help.helpFile, state.folders.AppDir + QStringLiteral("PT32.HLP"));
    // A toggle's mark stays with the switch while the commands are off.
    window->action("mnuSetWavC")->trigger();
    // Switch and mark are checked apart because a checkable QAction can flip its own mark when
    // triggered, whatever the command then does.
    EXPECT_TRUE(state.SoundSwitch);
    EXPECT_TRUE(window->action("mnuSetWavC")->isChecked());
    // A shortcut during start-up does nothing.
    state.bank.setText(1, QStringLiteral("x"));
    // Memory 1 has been filled just before, so a copy that did run would leave "x" on the
    // clipboard. The same trigger after the start proves that the command works once it is let
    // through.
    window->action("mnuEditCopy1")->trigger();
    EXPECT_FALSE(clipboard.text.has_value());

    EXPECT_TRUE(waitFor([&] { return window->startupComplete(); }));
    EXPECT_FALSE(ui.busy);
    window->action("mnuEditCopy1")->trigger();
    EXPECT_EQ(clipboard.text, QStringLiteral("x"));
}

TEST_F(MainWindow, StartSoundAndEndSoundAreRequestedOnceEach)
{
    // One relative and one absolute name: the relative one is looked up under WindowsDir, the
    // absolute one is played as given.
    settings.set(QStringLiteral("Sounds"), QStringLiteral("ProgStart"), QStringLiteral("start.wav"));
    settings.set(QStringLiteral("Sounds"), QStringLiteral("ProgEnd"), QStringLiteral("/abs/end.wav"));
    start();
    const QString startWav = state.folders.WindowsDir + QStringLiteral("start.wav");
    EXPECT_EQ(sound.played, QStringList{startWav});
    window->close();
    EXPECT_EQ(sound.played.last(), QStringLiteral("/abs/end.wav"));
}

TEST_F(MainWindow, SoundSwitchOffSilencesStartAndEnd)
{
    // A start sound is configured on purpose, so that the silence below comes from the switch and
    // not from having nothing to play.
    settings.set(QStringLiteral("Sounds"), QStringLiteral("ProgStart"), QStringLiteral("start.wav"));
    settings.set(QStringLiteral("Settei"), QStringLiteral("SoundVis"), QStringLiteral("0"));
    start();
    window->close();
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_FALSE(window->action("mnuSetWavC")->isChecked());
}

TEST_F(MainWindow, MissingTabControlIsReportedAndTheStartGoesOn)
{
    // Has to go before load(), whose start-up is what looks for the file.
    QFile::remove(dir.filePath(QStringLiteral("tabctl32.ocx")));
    start();
    ASSERT_TRUE(loaded);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    const QStringList lines = ui.messages[0].text.split(u'\n');
    // Three lines are required, and fatally so because of the indexing below. The first must carry
    // the full path under SystemDir and the second the advice; the third is only counted.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral(u"ｶｽﾀﾑ ｺﾝﾄﾛｰﾙ「") + state.folders.SystemDir
                            + QStringLiteral(u"tabctl32.ocx」が見つかりません。"));
    EXPECT_EQ(lines[1], QStringLiteral(u"テキストを参考に入手してください。"));
    EXPECT_TRUE(window->startupComplete());
}

// The end sound keeps the process a while after the close; a start meanwhile is let in.
TEST_F(MainWindow, ClosingLetsTheNextStartInOnceEverythingIsWritten)
{
    start();
    // Stands for the next start by probing the same lock file. It asks but does not call hold(),
    // so it does not become the running copy itself.
    InstanceGuard next(QDir(dir.path()).filePath(QStringLiteral("lock")));
    EXPECT_TRUE(next.anotherRunning());
    window->close();
    EXPECT_TRUE(settings.writes.contains(QStringLiteral("Settei/TodayForm=0")));
    // The window object still exists here, so it is close() that gives up the lock, not the
    // destructor. A lock kept until destruction would shut out a new start while the end sound
    // plays.
    EXPECT_FALSE(next.anotherRunning());
}

TEST_F(MainWindow, SecondCopyIsRefusedUnlessAllowed)
{
    InstanceGuard first(QDir(dir.path()).filePath(QStringLiteral("lock")));
    ASSERT_FALSE(first.anotherRunning());
    // The lock is held by another guard in this same process, which is enough for load() to see a
    // running copy.
    first.hold();

    window = std::make_unique<frmMain>(state, platform);
    EXPECT_FALSE(window->load());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral(u"このプログラムは複数起動できない設定になっています！"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(sound.played, QStringList{state.folders.WindowsDir + QStringLiteral("media/chord.wav")});
    // A refused copy must leave the settings alone, as they belong to the copy that is running.
    EXPECT_TRUE(settings.writes.isEmpty());

    // With SecondStart set it runs as a full copy.
    ui.messages.clear();
    // The first guard still holds its lock during this part, so the second copy gets in by the
    // setting and not because the lock came free.
    settings.set(QStringLiteral("Settei"), QStringLiteral("SecondStart"), QStringLiteral("2"));
    // The second copy gets a state of its own, as a separate process would have, but shares the
    // folders and the platform.
    AppState other;
    other.folders = state.folders;
    frmMain second(other, platform);
    EXPECT_TRUE(second.load());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainWindow, ACrashedCopysLockDoesNotRefuseTheStart)
{
    // A lock file left behind, held by nobody.
    FileSystem::writeAtomic(QDir(dir.path()).filePath(QStringLiteral("lock")), "stale");
    // The file exists and has content, so a start that went by the file's presence would be
    // refused here. What counts is whether somebody holds the lock.
    start();
    EXPECT_TRUE(loaded);
}

TEST_F(MainWindow, ClosingSavesMemoriesThenSettings)
{
    start();
    state.bank.setText(2, QStringLiteral(u"二番\r\n"));
    window->close();
    // Saving appends one line end to the text as it stands: a memory that already ends in \r\n is
    // written with two. The expected bytes are the UTF-8 of the text plus that extra \r\n.
    EXPECT_EQ(FileSystem::readAll(state.folders.MemoryDir + QStringLiteral("pttxt2.dat")),
              QStringLiteral(u"二番\r\n\r\n").toUtf8());
    EXPECT_TRUE(settings.writes.contains(QStringLiteral("Settei/TodayForm=0")));
    EXPECT_TRUE(window->Text1()->text().isEmpty());
}

TEST_F(MainWindow, MenuTitlesShowHintsAndMovesClearThem)
{
    frmMain& w = start();
    w.show();
    struct Case {
        const char* menu;
        QString hint;
    };
    const Case cases[] = {
        {"mnuFile", QStringLiteral(u"ﾃｷｽﾄを扱います。(左:変更,右:消去)")},
        {"mnuEdit", QStringLiteral(u"表示内容を切り取ります。")},
        {"mnuSet", QStringLiteral(u"ツールバーの表示有無")},
        {"mnuHelp", QStringLiteral(u"オンラインヘルプを表示します。")},
    };
    for (const Case& c : cases) {
        // Emitting the signal by hand runs the hint code without opening a popup, which would take
        // over the mouse and keyboard.
        Q_EMIT w.menu(c.menu)->aboutToShow();
        EXPECT_EQ(w.Label1()->text(), c.hint) << c.menu;
        // The move goes to the view below the menus, and each round must end with an empty line,
        // so that the next hint cannot be one left over from the menu before.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.Picture3(), &move);
        EXPECT_EQ(w.Label1()->text(), QString()) << c.menu;
    }
    // The hint line has a text of its own for the pointer resting on it, so a move over it fills
    // the line instead of clearing it.
    QMouseEvent over(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Label1(), &over);
    EXPECT_EQ(w.Label1()->text(), QStringLiteral(u"ここに説明が表示されます。"));
}

// What main installs before the window: a screen reader finds the strip's buttons (the
// default arrangement: three formats, nine memories) and the picture pane as a graphic.
TEST_F(MainWindow, ScreenReaderFindsTheToolbarButtonsThePicturePaneAndTheText)
{
    // Must come before the first query: Qt keeps the interface it makes for an object, so a
    // factory installed later would not be asked for that object again.
    installAccessibleFactories();
    frmMain& w = start();
    w.resize(600, 400);
    w.show();
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(w.toolbar());
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->childCount(), 12);
    for (int k = 0; k < strip->childCount(); ++k) {
        QAccessibleInterface* b = strip->child(k);
        EXPECT_EQ(b->role(), QAccessible::PushButton) << k;
        EXPECT_FALSE(b->text(QAccessible::Name).isEmpty()) << k;
        // Without an action interface a screen reader could name the button but not press it.
        EXPECT_NE(b->actionInterface(), nullptr) << k;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w.Picture3())->role(), QAccessible::Graphic);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(w.Text1());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->textInterface(), nullptr);
    EXPECT_TRUE(text->state().readOnly);
}

TEST_F(MainWindow, StripTogglesLayTheViewOutAgain)
{
    frmMain& w = start();
    w.resize(600, 400);
    w.show();
    // Lets the layout that follows show() take place before positions are read.
    QTest::qWait(10);
    const int withToolbar = w.Picture3()->y();
    EXPECT_GT(withToolbar, 0);
    w.action("mnuSetToolC")->trigger();
    EXPECT_FALSE(state.ToolbarSwitch);
    EXPECT_EQ(w.Picture3()->y(), 0);
    // Taken after the toolbar has gone, so the growth checked below is due to the status bar
    // alone.
    const int withStatus = w.Picture3()->height();
    w.action("mnuSetStatasC")->trigger();
    EXPECT_FALSE(state.StatusBarSwitch);
    EXPECT_GT(w.Picture3()->height(), withStatus);
    // The text pane has to follow each new layout of the picture pane and fill it exactly.
    EXPECT_EQ(w.Text1()->size(), w.Picture3()->size());

    // Puts a hint on the line first. The empty label at the end then shows that the command
    // cleared it, not that nothing had been written.
    Q_EMIT w.menu("mnuSet")->aboutToShow();
    w.action("mnuSetWavC")->trigger();
    EXPECT_FALSE(state.SoundSwitch);
    EXPECT_FALSE(w.action("mnuSetWavC")->isChecked());
    EXPECT_EQ(w.Label1()->text(), QString());
}

TEST_F(MainWindow, FormatMenuChangesTheFormatButNotTheView)
{
    frmMain& w = start();
    state.bank.setText(1, QStringLiteral("text one"));
    // Text put straight into the bank does not reach the pane by itself; choosing the memory in
    // the view menu brings it there.
    w.action("mnuHyouji1")->trigger();
    w.action("mnuFileBmp")->trigger();
    // Format 0 is text, the one a fresh start closes with as TodayForm=0, and 1 is bitmap.
    EXPECT_EQ(state.TodayForm, 1);
    EXPECT_TRUE(w.action("mnuFileBmp")->isChecked());
    EXPECT_FALSE(w.action("mnuFileText")->isChecked());
    // The window is not shown in this test, so isVisible() would be false for any child.
    // isVisibleTo() tells whether the pane would appear if its parent did.
    EXPECT_TRUE(w.Text1()->isVisibleTo(w.Picture3()));
    EXPECT_EQ(w.Text1()->text(), QStringLiteral("text one"));
}

TEST_F(MainWindow, TypingIntoTheTextPaneChangesNothing)
{
    frmMain& w = start();
    state.bank.setText(1, QStringLiteral("fixed"));
    w.action("mnuHyouji1")->trigger();
    w.show();
    w.Text1()->setFocus();
    QTest::keyClicks(w.Text1(), QStringLiteral("abc"));
    QTest::keyClick(w.Text1(), Qt::Key_Return);
    QTest::keyClick(w.Text1(), Qt::Key_Backspace);
    // Pane and memory are both checked, since a key could change the shown text without reaching
    // the bank, or the other way round.
    EXPECT_EQ(w.Text1()->text(), QStringLiteral("fixed"));
    EXPECT_EQ(state.bank.text(1), QStringLiteral("fixed"));
}

// A timer's tick follows the window's paint: the window is on screen before the memories are
// read and the title window comes, in both ways of starting.
TEST_F(MainWindow, TheStartsWorkWaitsUntilTheWindowIsOnScreen)
{
    // The start sound serves as a probe: it is played as part of the start's work, so its callback
    // can record whether the window was on screen by then.
    settings.set(QStringLiteral("Sounds"), QStringLiteral("ProgStart"), QStringLiteral("s.wav"));
    for (const char* titleLogo : {"1", "0"}) {
        SCOPED_TRACE(titleLogo);
        settings.set(QStringLiteral("Settei"), QStringLiteral("TitleLogo"), QString::fromLatin1(titleLogo));
        sound.played.clear();
        window = std::make_unique<frmMain>(state, platform);
        ASSERT_TRUE(window->load());
        // Three outcomes are kept apart: empty when no sound came, false when the work ran too
        // early, true when the window was exposed. The comparison below accepts just the last, and
        // the test in the callback keeps the first sound's answer from being overwritten.
        std::optional<bool> onScreenAtTheWork;
        sound.onPlay = [&] {
            if (!onScreenAtTheWork)
                onScreenAtTheWork = window->windowHandle() && window->windowHandle()->isExposed();
        };
        window->show();
        EXPECT_TRUE(waitFor([&] { return window->startupComplete(); }, 5000));
        EXPECT_EQ(onScreenAtTheWork, std::optional<bool>(true));
        // The callback refers to a variable of this loop round, while the sound double lives on,
        // so it is removed before the round ends.
        sound.onPlay = nullptr;
        window.reset();
    }
}

// What the start and the close tell the user, or survive, leaves a line in its room's category
// naming what failed, for a user to report.
TEST(MainWindowLog, FailuresAtStartAndCloseAreLoggedInTheirCategory)
{
    // A directory placed where pttxt3.dat belongs makes the save fail even for root, whom file
    // permissions would not stop. A nullptr for beforeClose leaves the function empty, which the
    // loop tests before calling it.
    const struct {
        const char* what;
        std::function<void(MainWindowDoubles&)> setUp; // before the start
        std::function<void(MainWindowDoubles&)> beforeClose;
        const char* category;
        const char* naming; // a file in the memory folder, or a word of the line
    } cases[] = {
        {"a damaged memory file at start",
         [](MainWindowDoubles& d) { FileSystem::writeAtomic(d.state.folders.MemoryDir + "ptbmp3.bmp", "not a bitmap"); },
         nullptr, "pastrel.memory", "ptbmp3.bmp"},
        {"a memory that cannot be saved", [](MainWindowDoubles& d) { QDir().mkdir(d.state.folders.MemoryDir + "pttxt3.dat"); },
         [](MainWindowDoubles& d) { d.state.bank.setText(3, QStringLiteral("three")); }, "pastrel.memory", "pttxt3.dat"},
        {"the tab control missing", [](MainWindowDoubles& d) { QFile::remove(d.dir.filePath("tabctl32.ocx")); }, nullptr,
         "pastrel.app", "tabctl32.ocx"},
    };
    for (const auto& c : cases) {
        // New doubles in each round give every case its own folder and an empty message list, so
        // one failure cannot be counted in the next.
        MainWindowDoubles d;
        d.prepareProgramFolder();
        c.setUp(d);
        // Starts after the set-up and before the window is built, so it takes in the window's
        // lines from construction on.
        LogCapture log;
        {
            // The inner block destroys the window before the log is read, so anything written on
            // close or destruction counts towards the single expected warning.
            frmMain window(d.state, d.platform);
            ASSERT_TRUE(window.load()) << c.what;
            EXPECT_TRUE(waitFor([&] { return window.startupComplete(); })) << c.what;
            if (c.beforeClose)
                c.beforeClose(d);
            window.close();
        }
        const QStringList logged = log.warnings(c.category);
        EXPECT_EQ(logged.size(), 1) << c.what << ": " << log.dump();
        // The expectation above does not end the test when it fails, so the empty list is ruled
        // out here before the first line is read.
        EXPECT_TRUE(!logged.isEmpty() && logged[0].contains(QLatin1String(c.naming))) << c.what << ": " << log.dump();
        EXPECT_FALSE(d.ui.messages.isEmpty()) << c.what; // what the user was told is unchanged
    }
}

TEST_F(MainWindow, ASecondCopyRefusedIsLoggedAndNothingIsUnlessAsked)
{
    InstanceGuard first(QDir(dir.path()).filePath(QStringLiteral("lock")));
    ASSERT_FALSE(first.anotherRunning());
    first.hold();
    {
        // The braces matter: with parentheses this line would declare a function. The enclosing
        // block ends this capture before the next one begins.
        LogCapture quiet{QString()};
        frmMain refused(state, platform);
        EXPECT_FALSE(refused.load());
        EXPECT_TRUE(quiet.lines().isEmpty()) << quiet.dump();
    }
    LogCapture log;
    frmMain refused(state, platform);
    EXPECT_FALSE(refused.load());
    const QStringList logged = log.warnings("pastrel.app");
    ASSERT_EQ(logged.size(), 1) << log.dump();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Another copy"))) << log.dump();
}

TEST_F(MainWindow, ClosingBeforeTheMemoriesWereReadKeepsTheirFiles)
{
    // The file is there before the start but has not been read when the window closes, so the bank
    // is still empty for memory 4. Writing the bank out at that point would lose the user's text,
    // while the settings are still to be saved.
    const QString file = state.folders.MemoryDir + QStringLiteral("pttxt4.dat");
    FileSystem::writeAtomic(file, "keep me\r\n");
    window = std::make_unique<frmMain>(state, platform);
    ASSERT_TRUE(window->load());
    window->close(); // before the start-up tick
    EXPECT_EQ(FileSystem::readAll(file), QByteArray("keep me\r\n"));
    EXPECT_TRUE(settings.writes.contains(QStringLiteral("Settei/TodayForm=0")));
}

TEST_F(MainWindow, TitleWindowStaysASecondAndThenEndsTheStart)
{
    // For this setting "0" is the value that brings the title window up.
    settings.set(QStringLiteral("Settei"), QStringLiteral("TitleLogo"), QStringLiteral("0"));
    settings.set(QStringLiteral("Sounds"), QStringLiteral("ProgStart"), QStringLiteral("s.wav"));
    window = std::make_unique<frmMain>(state, platform);
    // Begins before load(), so the time covers the whole stay of the title window. The check for
    // 1000 ms is a lower bound only; a slow machine may take longer.
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(window->load());
    // The test holds no pointer to the title window and finds it by object name among the
    // application's top-level widgets.
    auto splashVisible = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmStart" && w->isVisible())
                return true;
        return false;
    };
    // The memories are loaded and shown under the title, which stays up meanwhile.
    ASSERT_TRUE(waitFor([&] { return sound.played.size() == 1; }));
    // The start sound has been played by now, yet the title must still be up and the start not yet
    // complete: loading does not cut the title's time short.
    EXPECT_TRUE(splashVisible());
    EXPECT_FALSE(window->startupComplete());
    ASSERT_TRUE(waitFor([&] { return window->startupComplete(); }));
    EXPECT_GE(shown.elapsed(), 1000);
    EXPECT_EQ(sound.played.size(), 1) << "the start sound is not asked for again as the title goes";
    EXPECT_FALSE(splashVisible());
}

TEST_F(MainWindow, CaretIndicatorShowsLongPositionsWholeAndTheHintLineGivesWay)
{
    settings.set(QStringLiteral("Settei"), QStringLiteral("Cyaret"), QStringLiteral("1"));
    frmMain& w = start();
    w.resize(600, 400);
    w.show();
    // Sizes are read from here on, so the window has to be really on screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* caret = w.findChild<QLabel*>(QStringLiteral("Label5_0"));
    ASSERT_NE(caret, nullptr);
    ASSERT_TRUE(caret->isVisible());
    // The width with a short caption, taken as the base that long captions must exceed and a short
    // one must come back to.
    const int designWidth = caret->width();
    auto showsWhole = [&] {
        EXPECT_GE(caret->contentsRect().width(), caret->fontMetrics().horizontalAdvance(caret->text()))
            << caret->text().toStdString();
        EXPECT_LT(w.Label1()->geometry().right(), caret->x()) << "the hint line ends before the indicator";
        // At 15 twips to the pixel, 120 twips are 8 pixels. QRect::right() is the last pixel
        // inside, one less than x plus width, hence 9: in a parent 600 wide it is 591, leaving
        // pixels 592 to 599 free.
        EXPECT_EQ(caret->geometry().right(), w.Label1()->parentWidget()->width() - 9) << "120 twips from the edge";
    };
    showsWhole();

    const struct {
        QString text;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString caption;
    } cases[] = {
        // 150,000 lines and a last line of 123,456 characters.
        {QStringLiteral("x\r\n").repeated(150000) + QString(123456, u'y'), Qt::Key_End, Qt::ControlModifier,
         QStringLiteral("123457:150001")},
        {QString(1020001, u'z'), Qt::Key_End, Qt::NoModifier, QStringLiteral("1020002:    1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        state.bank.setText(1, c.text);
        w.action("mnuHyouji1")->trigger();
        w.Text1()->setFocus();
        QTest::keyClick(w.Text1(), Qt::Key(c.key), c.modifiers);
        // Fatal, because widths measured for the wrong caption would prove nothing.
        ASSERT_EQ(caret->text(), c.caption);
        // A layout asked for by the new caption may still be waiting in the event queue, so it is
        // run before the geometry is read.
        QCoreApplication::processEvents();
        showsWhole();
        EXPECT_GT(caret->width(), designWidth);
    }

    // A short text again: back to the design width, never below it.
    state.bank.setText(1, QStringLiteral("ab"));
    w.action("mnuHyouji1")->trigger();
    ASSERT_EQ(caret->text(), QStringLiteral("    1:    1"));
    QCoreApplication::processEvents();
    // Equality, not a bound: an indicator that stayed wide, or shrank to fit its text, fails here.
    EXPECT_EQ(caret->width(), designWidth);
    showsWhole();
}

namespace {
// The colours drawn in a menu entry's check column, left of its text.
QSet<QRgb> checkColumnColours(QMenu* menu, QAction* action)
{
    // The menu has not been opened, so it is sized here before its picture and the entry's
    // rectangle are taken.
    menu->adjustSize();
    const QImage image = menu->grab().toImage();
    const QRect item = menu->actionGeometry(action);
    const int side = std::min(item.height(), 20);
    // A strip centred in the entry's height and at most 20 high. For an entry 24 high, side is 20
    // and the strip starts 2 below the top, 18 wide and 20 high; the margin of 2 keeps the entry's
    // left edge out.
    const QRect column(item.x() + 2, item.y() + (item.height() - side) / 2, side - 2, side);
    QSet<QRgb> colours;
    for (int y = column.top(); y <= column.bottom(); ++y)
        for (int x = column.left(); x <= column.right(); ++x)
            colours.insert(image.pixel(x, y));
    // One colour means plain background. A second one means that something is drawn there, be it a
    // mark or an empty box.
    return colours;
}
} // namespace

TEST_F(MainWindow, OnlyCheckedMenuEntriesShowAMark)
{
    frmMain& w = start();
    w.action("mnuSetWavC")->trigger(); // sound off: one switch unchecked
    const struct {
        const char* menu;
        const char* entry;
        bool checked;
    } cases[] = {
        {"mnuFile", "mnuFileText", true},   {"mnuFile", "mnuFileBmp", false}, {"mnuFile", "mnuFileWmf", false},
        {"mnuSet", "mnuSetToolC", true},    {"mnuSet", "mnuSetWavC", false},  {"mnuFile", "mnuPrint", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        QAction* a = w.action(c.entry);
        // The state is settled first, so that the colour count below judges the drawing and not a
        // wrong switch.
        ASSERT_EQ(a->isChecked(), c.checked);
        const QSet<QRgb> colours = checkColumnColours(w.menu(c.menu), a);
        if (c.checked)
            EXPECT_GT(colours.size(), 1) << "a mark";
        else
            EXPECT_EQ(colours.size(), 1) << "blank, no empty box";
    }
    // Still check items: the mark moves with the format.
    w.action("mnuFileBmp")->trigger();
    // A blank column must not come from making the entries plain commands: the newly chosen format
    // is still a check item and shows its mark, and the one before it loses its own.
    EXPECT_TRUE(w.action("mnuFileBmp")->isCheckable());
    EXPECT_GT(checkColumnColours(w.menu("mnuFile"), w.action("mnuFileBmp")).size(), 1);
    EXPECT_EQ(checkColumnColours(w.menu("mnuFile"), w.action("mnuFileText")).size(), 1);
}

// Memories an earlier version left in an installed program's folder: the user's own come along
// into the data folder when it is first made, and only then (an emptied memory stays empty);
// another user's stay where they are; nothing is taken away from the program folder.
TEST(Folders, TheUsersOwnMemoriesInAnInstalledFolderAreCopiedOnceIntoTheNewDataFolder)
{
    QTemporaryDir root;
    const QString appDir = root.filePath(QStringLiteral("lib/pastrel")) + u'/';
    ASSERT_TRUE(QDir().mkpath(appDir));
    // This marker file is what makes the folder count as an installed program's.
    putBytes(appDir + QStringLiteral("pastrel.installed"), "installed\n");
    putBytes(appDir + QStringLiteral("pttxt1.dat"), "eins\r\n");
    putBytes(appDir + QStringLiteral("ptbmp0.bmp"), "BM-bytes");
    putBytes(appDir + QStringLiteral("pttxt2.dat"), "someone else's\r\n");
    // Giving a file away usually needs root. Where it fails, pttxt2.dat still belongs to the user
    // running the test and may rightly be copied, so its absence is checked only when the owner
    // did change.
    const bool otherOwner = ::chown(QFile::encodeName(appDir + QStringLiteral("pttxt2.dat")).constData(), 65534, 65534) == 0;
    const QString data = root.filePath(QStringLiteral("home/.local/share/Pastrel/Pastrel")) + u'/';

    // The data folder does not exist yet, so this call both makes it and copies the memories into
    // it.
    const Folders f = FindFolders(appDir, data);
    ASSERT_EQ(f.MemoryDir.toStdString(), data.toStdString());
    EXPECT_EQ(bytesOf(data + QStringLiteral("pttxt1.dat")), "eins\r\n");
    EXPECT_EQ(bytesOf(data + QStringLiteral("ptbmp0.bmp")), "BM-bytes");
    if (otherOwner) {
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("pttxt2.dat")));
    }
    for (const char* name : {"pttxt1.dat", "ptbmp0.bmp", "pttxt2.dat"})
        EXPECT_TRUE(QFileInfo::exists(appDir + QLatin1String(name))) << name;

    // Emptied at an exit since: the next start finds the data folder and copies nothing.
    ASSERT_TRUE(QFile::remove(data + QStringLiteral("pttxt1.dat")));
    // The returned folders do not matter here; the call is made for what it might do to the
    // existing data folder.
    FindFolders(appDir, data);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("pttxt1.dat")));
}

// Memories lie beside a build or portable folder; an installed program, or one whose folder
// nobody may write to, keeps them in the user's data folder, made for the user alone.
TEST(Folders, MemoryFolderFollowsTheLayoutNotThePermission)
{
    const struct {
        const char* what;
        bool installed;
        bool writable;
        bool inDataFolder;
    } cases[] = {
        {"build or portable folder", false, true, false},
        {"installed, and writable (run as root, or a prefix in a home)", true, true, true},
        {"build folder nobody may write to", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new root for each case, so that no data folder made by an earlier one is found.
        QTemporaryDir root;
        // /proc stands for a program folder nobody may write to (tests run as root).
        const QString appDir = c.writable ? root.filePath(QStringLiteral("lib/pastrel")) : QStringLiteral("/proc");
        if (c.writable) {
            ASSERT_TRUE(QDir().mkpath(appDir));
        }
        if (c.installed) {
            // The temporary QFile creates the marker and closes it at the end of the statement. It
            // stays empty: its presence decides, not its content.
            ASSERT_TRUE(QFile(appDir + QStringLiteral("/pastrel.installed")).open(QIODevice::WriteOnly));
        }
        // The data folder and the folders above it do not exist yet.
        const QString data = root.filePath(QStringLiteral("home/.local/share/Pastrel/Pastrel"));
        const Folders f = FindFolders(appDir, data);
        EXPECT_EQ(f.AppDir, QDir::cleanPath(appDir) + u'/');
        EXPECT_EQ(f.SystemDir, f.AppDir);
        EXPECT_EQ(f.WindowsDir, f.AppDir);
        if (!c.inDataFolder) {
            EXPECT_EQ(f.MemoryDir.toStdString(), f.AppDir.toStdString());
            // Looks at the topmost folder of the data path: when memories stay beside the program,
            // not even that may be made.
            EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("home"))));
            continue;
        }
        EXPECT_EQ(f.MemoryDir.toStdString(), (data + u'/').toStdString());
        for (const QString& d : {data, root.filePath(QStringLiteral("home/.local/share/Pastrel")),
                                 root.filePath(QStringLiteral("home/.local"))}) {
            SCOPED_TRACE(d.toStdString());
            // Zeroed at the start, so that if stat() fails the checks below fail on known values
            // instead of reading garbage.
            struct stat st {};
            EXPECT_EQ(::stat(QFile::encodeName(d).constData(), &st), 0) << "not made";
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            // Mask 07777 takes in the set-id and sticky bits besides the permissions, so 0700 must
            // match exactly: the user alone, for the parent folders checked here too.
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
    }
}

// The main window's place from the settings goes through the placement: where the compositor
// places windows, the window keeps the size it was given and is not moved.
TEST_F(MainWindow, ItsPlaceIsSetOnlyWhereThePlacementAccepts)
{
    for (const auto& [key, value] : {std::pair{"MainLeft", "3000"}, {"MainTop", "1800"}, {"MainWidth", "6000"}, {"MainHeight", "4500"}})
        settings.set(QStringLiteral("Position"), QString::fromLatin1(key), QString::fromLatin1(value));
    frmMain& placed = start();
    ASSERT_TRUE(loaded);
    // The settings are in twips, 15 to the pixel: 3000 and 1800 give the position 200, 120, and
    // 6000 by 4500 gives the size 400 by 300.
    EXPECT_EQ(placed.geometry(), QRect(200, 120, 400, 300));
    // Removes the first window before start() builds the second, which would otherwise be
    // constructed while the first still exists.
    window.reset();

    CompositorPlacement compositor;
    ui.placer = &compositor;
    frmMain& declined = start();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(declined.size(), QSize(400, 300));
    // A widget that nobody has moved gives the position to compare with, so the test does not
    // assume what that default is.
    EXPECT_EQ(declined.pos(), QWidget().pos());
}

namespace {
// A clipboard that takes our data only after the window's first input, as a Wayland
// compositor does with Qt's clipboard: before it every set and clear fails.
class InputGatedClipboard : public FakeClipboard {
public:
    bool ClipboardSettable() override { return hadInput_; }
    void ClipboardWhenSettable(std::function<void()> f) override
    {
        // After the first input the callback runs at once, inside this call; before it, the
        // callback is kept for firstInput(). A caller has to cope with both.
        if (hadInput_)
            f();
        else
            waiting_.push_back(std::move(f));
    }
    void ClipboardSetText(const QString& t) override
    {
        // Checked before the fake is touched, so a refused call leaves the old content in place,
        // as in the picture and clear calls below.
        gate();
        FakeClipboard::ClipboardSetText(t);
    }
    void ClipboardSetPicture(const Picture& p, ClipFormat f) override
    {
        gate();
        FakeClipboard::ClipboardSetPicture(p, f);
    }
    void ClipboardClear() override
    {
        gate();
        FakeClipboard::ClipboardClear();
    }
    void firstInput()
    {
        // Set before the callbacks run, because they write to the clipboard themselves and gate()
        // would otherwise throw at them.
        hadInput_ = true;
        // Moving the list out leaves it empty, so a later firstInput() does not run the same
        // callbacks again.
        auto waiting = std::move(waiting_);
        for (const auto& f : waiting)
            f();
    }

private:
    void gate() const
    {
        // A write tried too early shows up as an error and not as a silent loss, which is how the
        // tests can tell that the window waited.
        if (!hadInput_)
            throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
    }
    // Goes from false to true once and is not set back.
    bool hadInput_ = false;
    std::vector<std::function<void()>> waiting_;
};

class DeferredRestore : public ::testing::Test, protected PortDoubles {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prepareProgramFolder();
        settings.set(QStringLiteral("Settei"), QStringLiteral("Pastrel"), QStringLiteral("1"));
        // What another program left on the clipboard before the start.
        clipboard.text = QStringLiteral(u"他のプログラムの文字");
        // Written with a line end, which is not part of the text: the restored clipboard is
        // expected without it.
        FileSystem::writeAtomic(kept(QStringLiteral("pttxt0.dat")), QStringLiteral(u"前回のクリップボード\r\n").toUtf8());
        // The unusual size of 3 by 2 is what identifies this picture once it is back on the
        // clipboard.
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        FileSystem::writeAtomic(kept(QStringLiteral("ptbmp0.bmp")), PictureFileBytes(Picture::fromImage(image)));
    }
    QString kept(const QString& name) const { return state.folders.MemoryDir + name; }
    frmMain& start()
    {
        window = std::make_unique<frmMain>(state, platform);
        EXPECT_TRUE(window->load());
        EXPECT_TRUE(waitFor([&] { return window->startupComplete(); }));
        return *window;
    }

    // The order of these members matters: the platform is built from the clipboard and so follows
    // it, and the window comes last so that it is destroyed before both.
    InputGatedClipboard clipboard;
    Platform platform = platformWith(clipboard);
    std::unique_ptr<frmMain> window;
};
} // namespace

TEST_F(DeferredRestore, TheKeptClipboardGoesBackOnTheFirstInputAndIsShownUnknownUntilThen)
{
    frmMain& w = start();
    // Nothing was tried, so nothing failed; the view does not show what the clipboard may not hold.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'\n').toStdString();
    // The other program's text must survive until the restore, as the clipboard cannot be written
    // yet.
    EXPECT_EQ(clipboard.text, QStringLiteral(u"他のプログラムの文字"));
    // The text pane is up but blank: it shows neither the foreign text nor the kept one, since
    // which of them the clipboard will hold is still open.
    EXPECT_TRUE(w.Text1()->isVisibleTo(w.Picture3()));
    EXPECT_TRUE(w.Text1()->text().isEmpty());

    clipboard.firstInput();
    // firstInput() runs the waiting callback before it returns, so the results can be checked
    // straight away.
    EXPECT_EQ(clipboard.text, QStringLiteral(u"前回のクリップボード"));
    EXPECT_EQ(clipboard.bitmap.image().size(), QSize(3, 2));
    EXPECT_EQ(w.Text1()->text(), QStringLiteral(u"前回のクリップボード"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'\n').toStdString();
    // From now on a paste takes what is on the clipboard.
    w.action("mnuEditPasto1")->trigger();
    EXPECT_EQ(state.bank.text(1), QStringLiteral(u"前回のクリップボード"));
}

TEST_F(DeferredRestore, BeforeTheRestoreAPasteStoresNothingAndAnExitKeepsTheKeptFiles)
{
    // Read before the start, so the comparison after the close is with the files as the previous
    // run left them.
    const QByteArray text = FileSystem::readAll(kept(QStringLiteral("pttxt0.dat")));
    const QByteArray bitmap = FileSystem::readAll(kept(QStringLiteral("ptbmp0.bmp")));
    frmMain& w = start();
    w.action("mnuEditPasto1")->trigger();
    // The clipboard does hold text here, the other program's. A paste that simply took it would
    // fill memory 1, so an empty memory shows that the paste was held back.
    EXPECT_TRUE(state.bank.isEmpty(kText, 1));
    w.close();
    // The kept files are still the only copy of the old clipboard. Saving the present clipboard
    // over them at exit would lose it, so both must be unchanged byte for byte.
    EXPECT_EQ(FileSystem::readAll(kept(QStringLiteral("pttxt0.dat"))), text);
    EXPECT_EQ(FileSystem::readAll(kept(QStringLiteral("ptbmp0.bmp"))), bitmap);
    EXPECT_FALSE(QFileInfo::exists(kept(QStringLiteral("pttxt1.dat"))));
    // An input that comes while the window closes restores nothing.
    clipboard.firstInput();
    EXPECT_EQ(clipboard.text, QStringLiteral(u"他のプログラムの文字"));
}
