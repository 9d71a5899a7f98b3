// A user's sessions with the installed program: a real window manager, a private home, real
// input from outside and another program on the clipboard, through the desktop driver. What the
// windows show is compared against reviewed screenshots in reference/.
#include "FifoWatch.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WmfBuilder.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"
#include "desktop/Screenshots.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <csignal>

using namespace desktop;

namespace {
const QString kMainTitle = QStringLiteral("^Pastrel for Windows$");
const QString kReferenceDir = QStringLiteral(PASTREL_E2E_SOURCE_DIR "/reference");
const QString kArtifactDir = QStringLiteral(PASTREL_E2E_ARTIFACT_DIR);

// Toolbar buttons by their item number.
enum Button { kText = 0, kBitmap = 1, kMetafile = 2, kMemory1 = 3, kExit = 15, kBar = 16, kSet = 19, kHelp = 20 };

bool refreshing() { return qEnvironmentVariable("PASTREL_E2E_REFRESH") == u"1"; }

class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
        ASSERT_TRUE(dir.isValid());
        prefix = dir.filePath(QStringLiteral("prefix"));
        int code = 0;
        const QString out = RunTool(QStringLiteral(PASTREL_CMAKE), {QStringLiteral("--install"), QStringLiteral(PASTREL_BUILD_DIR),
                                                                 QStringLiteral("--prefix"), prefix}, &code, 120000);
        ASSERT_EQ(code, 0) << out.toStdString();
        programDir = prefix + QStringLiteral("/lib/pastrel");
        ASSERT_TRUE(QFile::exists(prefix + QStringLiteral("/bin/pastrel")));

        home = dir.filePath(QStringLiteral("home"));
        for (const char* d : {"", "/.config", "/.local/share", "/.cache", "/run"})
            QDir().mkpath(home + QLatin1String(d));
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        ini = home + QStringLiteral("/.config/Pastrel/Pastrel.ini");

        const QString wmError = desk.startWindowManager(dir.filePath(QStringLiteral("wm")), home);
        ASSERT_TRUE(wmError.isEmpty()) << wmError.toStdString();
        desk.parkPointer();
    }

    void TearDown() override
    {
        for (QProcess* p : {&second, &program})
            StopProcess(*p, 10000, 3000);
        // The help viewer runs on its own; it is ours all the same.
        for (qint64 pid : viewers)
            ::kill(pid_t(pid), SIGTERM);
        desk.stopWindowManager();
        if (QGuiApplication::platformName() == u"xcb")
            QGuiApplication::clipboard()->clear();
    }

    // A window wide enough for the toolbar, with the command buttons the suite clicks.
    void writeSettings(const QByteArray& settei)
    {
        putBytes(ini, "[Position]\nMainLeft=600\nMainTop=600\nMainWidth=9000\nMainHeight=4500\n[Settei]\n"
                      "ToolBar=0,1,2,98,3,4,5,6,7,8,9,10,11,98,15,16,19,20,99\n" + settei);
    }

    void launch(QProcess& p)
    {
        QProcessEnvironment env = PrivateHomeEnvironment(home);
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
            env.insert(it.key(), it.value());
        desk.handOver(dir.path());
        ASSERT_TRUE(StartProgram(p, prefix + QStringLiteral("/bin/pastrel"), env, 10000));
    }

    // Starts the program and waits for its main window with the menus on; finds its buttons.
    QString start()
    {
        launch(program);
        return attach();
    }

    QString attach()
    {
        const std::optional<QString> id = desk.waitForWindow(program.processId(), kMainTitle, 60000);
        if (!id) {
            ADD_FAILURE() << "no main window";
            return {};
        }
        main = *id;
        // The toolbar takes clicks once the start is over, which the title window's end shows.
        EXPECT_TRUE(waitFor([&] {
            const QStringList ids = desk.windowsOf(program.processId());
            return std::none_of(ids.begin(), ids.end(), [&](const QString& id) { return desk.kindOf(id) == WindowKind::Splash; });
        }, 60000)) << "the title window stays";
        findButtons();
        return main;
    }

    // Toolbar buttons are found in a screenshot of the window by their glyphs, so a move of the
    // window or another menu font moves the clicks along.
    void findButtons()
    {
        buttons.clear();
        desk.parkPointer();
        for (int item : {kText, kBitmap, kMetafile, kMemory1, kExit, kBar, kSet, kHelp}) {
            const QImage glyph(QStringLiteral(PASTREL_E2E_RESOURCE_DIR "/toolbar/glyph_%1.xpm").arg(item, 2, 10, QLatin1Char('0')));
            if (const std::optional<QPoint> at = desk.waitForPicture(main, glyph, 120))
                buttons.insert(item, *at);
        }
    }

    QPoint button(int item)
    {
        EXPECT_TRUE(buttons.contains(item)) << "toolbar button " << item << " not found in the window";
        return buttons.value(item);
    }

    void clickButton(int item, int mouse) { desk.click(button(item), mouse); }

    // Waits until the window looks like its reference image; on a refresh run, writes the
    // reference once the window stopped changing.
    void expectLooksLike(const QString& name, const std::function<QImage()>& shot)
    {
        const QString ref = kReferenceDir + u'/' + name + QStringLiteral(".png");
        if (refreshing()) {
            QImage before, now;
            waitFor([&] {
                before = shot();
                waitFor([] { return false; }, 500);
                now = shot();
                return !now.isNull() && now == before;
            }, 20000);
            ASSERT_TRUE(now.save(ref)) << ref.toStdString();
            std::cout << "refreshed " << ref.toStdString() << "\n";
            return;
        }
        const QImage expected(ref);
        ASSERT_FALSE(expected.isNull()) << "no reference " << ref.toStdString() << " (PASTREL_E2E_REFRESH=1 writes it)";
        QImage actual;
        Comparison c;
        waitFor([&] {
            actual = shot();
            c = compare(expected, actual);
            return c.alike();
        }, 15000);
        if (c.alike())
            return;
        QDir().mkpath(kArtifactDir);
        const QString base = kArtifactDir + u'/' + name;
        actual.save(base + QStringLiteral("-actual.png"));
        c.diff.save(base + QStringLiteral("-diff.png"));
        ADD_FAILURE() << name.toStdString() << " differs from its reference: " << c.differing << " of " << c.total
                      << " pixels" << (c.sameSize ? "" : " (size differs)") << "; see " << base.toStdString()
                      << "-actual.png and -diff.png";
    }

    std::optional<QString> dialog(const QString& title) { return desk.waitForWindow(program.processId(), title, 30000); }

    bool closed(const QString& id, qint64 pid)
    {
        return waitFor([&] { return !desk.windowsOf(pid).contains(id); }, 20000);
    }

    // The clipboard as the other program reads it, once it holds what is expected.
    bool clipboardBecomes(const QString& target, const std::function<bool(const QByteArray&)>& ok)
    {
        return waitFor([&] { return xclip->targets().contains(target) && ok(xclip->read(target)); }, 15000);
    }

    bool ends(QProcess& p) { return waitFor([&] { return p.state() == QProcess::NotRunning; }, 30000); }

    QTemporaryDir dir;
    QString prefix, programDir, home, ini;
    Desktop& desk = Current();
    QProcess program, second;
    QString main;
    QMap<int, QPoint> buttons;
    QList<qint64> viewers;
    QMap<QString, QString> extraEnv; // for the program
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
};

QImage testBitmap()
{
    QImage img(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 5, y * 7, (x + y) % 2 ? 200 : 40));
    return img;
}

bool samePixels(const QImage& a, const QImage& b)
{
    return !a.isNull() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// What the window shows once it stopped changing (a blinking caret never does: then after
// a few seconds).
QImage settled(const QString& id)
{
    Desktop& desk = Current();
    QImage before, now = desk.grabWindow(id);
    for (int i = 0; i < 20 && now != before; ++i) {
        before = now;
        waitFor([] { return false; }, 150);
        now = desk.grabWindow(id);
    }
    return now;
}

// A print server of the test's own (scripts/cups.sh: the queues PDF and PDF2, every job's
// file kept), so what arrived is exactly what the program sent. Its shell stops it when our
// end of the pipe closes, also when this process dies.
class PrintServer {
public:
    // False where no private server can run (it needs root and cupsd).
    bool start()
    {
        shell_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        shell_.start(QStringLiteral("bash"),
                     {QStringLiteral("-c"),
                      QStringLiteral("source \"$1\" && trap stop_cups EXIT && start_cups && [[ -n ${CUPSD_PID:-} ]] || exit 1;"
                                     " printf '%s\\n%s\\n' \"$CUPS_SERVER\" \"$PASTREL_CUPS_SPOOL\"; read -r _"),
                      QStringLiteral("cups"), QStringLiteral(PASTREL_E2E_SCRIPTS_DIR "/cups.sh")});
        if (!shell_.waitForStarted(10000))
            return false;
        QStringList out;
        waitFor([&] {
            while (shell_.canReadLine())
                out << QString::fromUtf8(shell_.readLine()).trimmed();
            return out.size() >= 2 || shell_.state() == QProcess::NotRunning;
        }, 60000);
        if (out.size() < 2)
            return false;
        socket = out[0];
        spool = out[1];
        return true;
    }

    ~PrintServer()
    {
        if (shell_.state() == QProcess::NotRunning)
            return;
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(20000)) {
            shell_.kill();
            shell_.waitForFinished(3000);
        }
    }

    // The job files, oldest first.
    QStringList jobFiles() const
    {
        QStringList out;
        const QDir d(spool);
        for (const QString& f : d.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name))
            out << d.filePath(f);
        return out;
    }

    QString lpstat(const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("lpstat"), args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString socket, spool;

private:
    QProcess shell_;
};

QString pdfText(const QString& file) { return RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}); }

// The family names of the fonts a PDF uses (a subset's tag "ABCDEF+" left off).
QStringList pdfFontFamilies(const QString& file)
{
    QStringList out;
    const QStringList lines = RunTool(QStringLiteral("pdffonts"), {file}).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(u' ', 0, 0);
        name = name.mid(name.indexOf(u'+') + 1);
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

// The value of a key in the settings file, as written.
QString settingIn(const QByteArray& ini, const QString& section, const QString& key)
{
    bool inSection = false;
    for (const QString& line : QString::fromUtf8(ini).split(u'\n')) {
        const QString l = line.trimmed();
        if (l.startsWith(u'['))
            inSection = l == u'[' + section + u']';
        else if (inSection && l.startsWith(key + u'='))
            return l.mid(key.size() + 1);
    }
    return {};
}
} // namespace

// First start: the title window alone, then the main window once the title is gone; then a
// text, a bitmap and a metafile pasted into memories, copied back, kept over an exit and a
// new start.
TEST_F(Session, MemoriesOfEveryFormatComeBackAndSurviveARestart)
{
    writeSettings("TitleLogo=0\nSecondStart=0\n");
    xclip->offer(QStringLiteral(u"起動時のクリップボード").toUtf8());
    launch(program);

    QString title;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& id : desk.windowsOf(program.processId()))
            if (desk.kindOf(id) == WindowKind::Splash)
                title = id;
        return !title.isEmpty();
    }, 60000)) << "no title window";
    expectLooksLike(QStringLiteral("title"), [&] { return desk.grabWindow(title); });
    ASSERT_TRUE(closed(title, program.processId())) << "the title window stays";

    ASSERT_FALSE(attach().isEmpty());
    expectLooksLike(QStringLiteral("main"), [&] { desk.parkPointer(); return desk.grabWindow(main); });

    const QByteArray text = QStringLiteral(u"日本語のテキスト　一番目のメモリ").toUtf8();
    const QImage bitmap = testBitmap();
    const QByteArray wmf = WmfBuilder().rectangle(10, 10, 90, 40).ellipse(20, 15, 70, 35).build();

    struct Case {
        Button format;
        QString target;
        QByteArray offered;
        std::function<bool(const QByteArray&)> same;
    };
    const std::vector<Case> cases = {
        {kText, QStringLiteral("UTF8_STRING"), text, [&](const QByteArray& b) { return b == text; }},
        {kBitmap, QStringLiteral("image/png"), pngBytes(bitmap),
         [&](const QByteArray& b) { return samePixels(QImage::fromData(b), bitmap); }},
        {kMetafile, QStringLiteral("image/x-wmf"), wmf, [&](const QByteArray& b) { return b == wmf; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        clickButton(c.format, 1);
        xclip->offer(c.offered, c.target);
        clickButton(kMemory1, 3); // right: paste into memory 1
        // Something else on the clipboard, so what comes back can only come from the memory.
        waitFor([] { return false; }, 300);
        xclip->offer(QByteArray("placeholder"));
        clickButton(kMemory1, 1); // left: copy memory 1
        EXPECT_TRUE(clipboardBecomes(c.target, c.same)) << "memory 1 did not come back";
    }
    // The last memory shown is the metafile.
    expectLooksLike(QStringLiteral("main-metafile"), [&] { desk.parkPointer(); return desk.grabWindow(main); });

    clickButton(kExit, 1);
    ASSERT_TRUE(ends(program)) << "終了 did not end the program\n" << desk.describeProcess(program.processId()).toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Installed, the program keeps the memories in the user's data folder, even though its own
    // folder is writable here.
    const QString memories = home + QStringLiteral("/.local/share/Pastrel/Pastrel");
    EXPECT_EQ(bytesOf(memories + QStringLiteral("/pttxt1.dat")), text + "\r\n");
    EXPECT_TRUE(samePixels(QImage(memories + QStringLiteral("/ptbmp1.bmp")), bitmap));
    EXPECT_EQ(bytesOf(memories + QStringLiteral("/ptwmf1.wmf")), wmf);
    EXPECT_FALSE(QFile::exists(programDir + QStringLiteral("/pttxt1.dat")));

    // Started again: every memory is back and goes onto the clipboard again.
    ASSERT_FALSE(start().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        xclip->offer(QByteArray("placeholder"));
        clickButton(c.format, 1);
        clickButton(kMemory1, 1);
        EXPECT_TRUE(clipboardBecomes(c.target, c.same)) << "memory 1 did not survive the restart";
    }
    // Closed with the window manager's close box: the window manager asks the window to close.
    const std::optional<QPoint> closeBox = desk.closeBoxOf(main);
    ASSERT_TRUE(closeBox) << "the window has no title bar";
    desk.click(*closeBox, 1);
    ASSERT_TRUE(ends(program)) << "closing the window did not end the program\n"
                                 << desk.describeProcess(program.processId()).toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(bytesOf(memories + QStringLiteral("/pttxt1.dat")), text + "\r\n");
}

TEST_F(Session, ASecondStartIsRefusedWhileTheFirstRuns)
{
    writeSettings("TitleLogo=1\nSecondStart=0\n");
    xclip->offer(QStringLiteral(u"起動時のクリップボード").toUtf8());
    ASSERT_FALSE(start().isEmpty());
    const QByteArray settings = bytesOf(ini);

    launch(second);
    const std::optional<QString> box = desk.waitForWindow(second.processId(), kMainTitle, 60000);
    ASSERT_TRUE(box) << "the second copy shows no message";
    EXPECT_EQ(desk.windowsOf(second.processId()).size(), 1) << "the second copy shows more than its message";
    expectLooksLike(QStringLiteral("second-start"), [&] { return desk.grabWindow(*box); });
    ASSERT_TRUE(desk.keys(*box, {QStringLiteral("Return")}));
    ASSERT_TRUE(ends(second));
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(desk.windowsOf(program.processId(), kMainTitle), QStringList{main});
    EXPECT_EQ(bytesOf(ini), settings);
}

// Each dialog opened from the toolbar, a menu or its key, changed, confirmed and opened again.
TEST_F(Session, DialogsKeepWhatWasConfirmed)
{
    writeSettings("TitleLogo=1\nSecondStart=0\nCyaret=0\n");
    xclip->offer(QStringLiteral(u"起動時のクリップボード").toUtf8());
    ASSERT_FALSE(start().isEmpty());
    const QString othersTitle = QStringLiteral(u"^その他の設定$");
    const QString toolbarTitle = QStringLiteral(u"^ツールバーの設定$");

    // Other settings from the SET button: the caret option on, OK.
    clickButton(kSet, 1);
    std::optional<QString> d = dialog(othersTitle);
    ASSERT_TRUE(d) << "SET opened no dialog";
    // The focus starts on the first box; the fourth is the caret position.
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space"),
                          QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    EXPECT_TRUE(waitFor([&] { return bytesOf(ini).contains("Cyaret=1"); }, 10000)) << bytesOf(ini).toStdString();
    // Opened again from the menu, it shows the box checked.
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+s"), QStringLiteral("o")}));
    d = dialog(othersTitle);
    ASSERT_TRUE(d) << "設定→その他の設定 opened no dialog";
    expectLooksLike(QStringLiteral("others-reopened"), [&] { return desk.grabWindow(*d); });
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    // The status bar shows the caret position now.
    expectLooksLike(QStringLiteral("main-caret"), [&] { desk.parkPointer(); return desk.grabWindow(main); });

    // Toolbar settings from BAR: the last shown button (help) hidden, OK.
    clickButton(kBar, 1);
    d = dialog(toolbarTitle);
    ASSERT_TRUE(d) << "BAR opened no dialog";
    const QByteArray before = bytesOf(ini);
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("alt+a"), QStringLiteral("End"), QStringLiteral("alt+r"), QStringLiteral("alt+y")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    EXPECT_TRUE(waitFor([&] { return bytesOf(ini) != before && bytesOf(ini).contains("ToolBar="); }, 10000));
    findButtons();
    EXPECT_FALSE(buttons.contains(kHelp)) << "the hidden button is still on the toolbar";
    ASSERT_TRUE(buttons.contains(kBar));
    clickButton(kBar, 1);
    d = dialog(toolbarTitle);
    ASSERT_TRUE(d) << "BAR opened no dialog the second time";
    expectLooksLike(QStringLiteral("toolbar-reopened"), [&] { return desk.grabWindow(*d); });
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // Sound settings from the menu (its two entries share the letter W: the second is the
    // dialog): the start sound becomes tada.wav of the program's folder, OK.
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+s"), QStringLiteral("w"), QStringLiteral("w"), QStringLiteral("Return")}));
    const QString soundsTitle = QStringLiteral(u"^ｻｳﾝﾄﾞのﾌﾟﾛﾊﾟﾃｨ$");
    d = dialog(soundsTitle);
    ASSERT_TRUE(d) << "設定→サウンド opened no dialog";
    // The first event is selected; "t" in the sound list picks the one file beginning with it.
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("alt+n"), QStringLiteral("t"), QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    const QString tada = programDir + QStringLiteral("/media/tada.wav");
    EXPECT_TRUE(waitFor([&] { return settingIn(bytesOf(ini), QStringLiteral("Sounds"), QStringLiteral("ProgStart")) == tada; },
                        10000)) << bytesOf(ini).toStdString();
    EXPECT_EQ(settingIn(bytesOf(ini), QStringLiteral("Sounds"), QStringLiteral("ProgEnd")), QStringLiteral("not"));
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+s"), QStringLiteral("w"), QStringLiteral("w"), QStringLiteral("Return")}));
    d = dialog(soundsTitle);
    ASSERT_TRUE(d) << "the sound settings did not open again";
    expectLooksLike(QStringLiteral("sounds-reopened"), [&] { return desk.grabWindow(*d); });
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // Display font: 16 points in red (the tenth of the sixteen colours), OK; the text pane
    // shows it at once.
    const QString fontTitle = QStringLiteral(u"^フォントの指定$");
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+s"), QStringLiteral("f")}));
    d = dialog(fontTitle);
    ASSERT_TRUE(d) << "設定→フォント opened no dialog";
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("alt+s")}));
    ASSERT_TRUE(desk.type(*d, QStringLiteral("16")));
    QStringList toRed{QStringLiteral("alt+c"), QStringLiteral("Home")};
    for (int i = 0; i < 9; ++i)
        toRed << QStringLiteral("Down");
    ASSERT_TRUE(desk.keys(*d, toRed << QStringLiteral("Return")));
    ASSERT_TRUE(closed(*d, program.processId()));
    EXPECT_TRUE(waitFor([&] { return settingIn(bytesOf(ini), QStringLiteral("Font"), QStringLiteral("ChildColor")) == u"255"; },
                        10000)) << bytesOf(ini).toStdString();
    EXPECT_EQ(settingIn(bytesOf(ini), QStringLiteral("Font"), QStringLiteral("ChildFontSize")), QStringLiteral("16"));
    expectLooksLike(QStringLiteral("main-display-font"), [&] { desk.parkPointer(); return desk.grabWindow(main); });
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+s"), QStringLiteral("f")}));
    d = dialog(fontTitle);
    ASSERT_TRUE(d) << "the display font dialog did not open again";
    expectLooksLike(QStringLiteral("displayfont-reopened"), [&] { return desk.grabWindow(*d); });
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // About from F2; its icon changes every second, so the window matches once it shows the
    // frame of the reference.
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("F2")}));
    d = dialog(QStringLiteral(u"^バージョン情報$"));
    ASSERT_TRUE(d) << "F2 opened no version window";
    expectLooksLike(QStringLiteral("about"), [&] { return desk.grabWindow(*d); });
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // Help from F1: the viewer, a program of its own, shows the contents.
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("F1")}));
    QString viewer;
    ASSERT_TRUE(waitFor([&] {
        const QStringList ids = desk.windowsTitled(QStringLiteral(u"Pastrel のヘルプ"));
        for (const QString& id : ids) {
            if (const qint64 pid = desk.pidOf(id); pid > 0 && !viewers.contains(pid))
                viewers << pid;
            viewer = id;
        }
        return !viewer.isEmpty() && desk.titleOf(viewer).contains(QStringLiteral(u"目次"));
    }, 30000)) << "F1 showed no contents: " << desk.titleOf(viewer).toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
}

// Printing through the menus on the private print server: the print font chosen in the
// program's font dialog, then two copies of a three-line text.
TEST_F(Session, PrintsTwoCopiesInTheChosenPrintFont)
{
    PrintServer cups;
    if (!cups.start())
        GTEST_SKIP() << "no private CUPS server (needs root and cupsd)";
    extraEnv.insert(QStringLiteral("CUPS_SERVER"), cups.socket);
    writeSettings("TitleLogo=1\nSecondStart=0\n");
    const QStringList lines{QStringLiteral(u"うゐのおくやま 一行目 first"), QStringLiteral(u"けふこえて 二行目 second"),
                            QStringLiteral(u"あさきゆめみし 三行目 third")};
    xclip->offer(lines.join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_FALSE(start().isEmpty());

    // 形式→印刷フォントの選択: IPAMincho, 12 points, OK.
    const QString fontTitle = QStringLiteral(u"^フォントの指定$");
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+c"), QStringLiteral("f")}));
    std::optional<QString> d = dialog(fontTitle);
    ASSERT_TRUE(d) << "形式→印刷フォントの選択 opened no dialog";
    // The name field has the focus, its text selected.
    ASSERT_TRUE(desk.type(*d, QStringLiteral("IPAMincho")));
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("alt+s")}));
    ASSERT_TRUE(desk.type(*d, QStringLiteral("12")));
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    EXPECT_TRUE(waitFor([&] { return settingIn(bytesOf(ini), QStringLiteral("Font"), QStringLiteral("PrintFontName")) == u"IPAMincho"; },
                        10000)) << bytesOf(ini).toStdString();
    EXPECT_EQ(settingIn(bytesOf(ini), QStringLiteral("Font"), QStringLiteral("PrintFontSize")), QStringLiteral("12"));
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+c"), QStringLiteral("f")}));
    d = dialog(fontTitle);
    ASSERT_TRUE(d) << "the print font dialog did not open again";
    expectLooksLike(QStringLiteral("printfont-reopened"), [&] { return desk.grabWindow(*d); });
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // Ctrl+P: the options shown, two copies, 印刷.
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("ctrl+p")}));
    d = dialog(QStringLiteral(u"^印刷$"));
    ASSERT_TRUE(d) << "Ctrl+P opened no print dialog";
    const int collapsed = desk.geometryOf(*d).height();
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("alt+o")}));
    ASSERT_TRUE(waitFor([&] { return desk.geometryOf(*d).height() > collapsed; }, 10000)) << "the options did not open";
    // Back through the fields to the copies: the one field on the way that takes a digit, so
    // the dialog's look changes only when "2" reaches it.
    bool typed = false;
    for (int i = 0; i < 12 && !typed; ++i) {
        ASSERT_TRUE(desk.keys(*d, {QStringLiteral("shift+Tab")}));
        const QImage before = settled(*d);
        ASSERT_TRUE(desk.keys(*d, {QStringLiteral("2")}));
        typed = waitFor([&] { return desk.grabWindow(*d) != before; }, 1000);
    }
    ASSERT_TRUE(typed) << "no field of the print dialog took the number of copies";
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // Two documents, each the three lines in order, in the chosen font alone.
    EXPECT_TRUE(waitFor([&] { return cups.jobFiles().size() >= 2; }, 60000));
    // No third one follows.
    waitFor([] { return false; }, 1000);
    const QStringList jobs = cups.jobFiles();
    ASSERT_EQ(jobs.size(), 2);
    for (const QString& job : jobs) {
        SCOPED_TRACE(job.toStdString());
        const QString text = pdfText(job);
        qsizetype at = 0;
        for (const QString& line : lines) {
            const qsizetype found = text.indexOf(line, at);
            EXPECT_GE(found, at) << line.toStdString() << " in order in " << text.toStdString();
            at = found < 0 ? at : found + line.size();
        }
        EXPECT_EQ(pdfFontFamilies(job), QStringList{QStringLiteral("IPAMincho")});
    }
    // Both on the server's default queue.
    EXPECT_EQ(cups.lpstat({QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), QStringLiteral("PDF")})
                  .count(QStringLiteral("PDF-")), 2);
    EXPECT_EQ(program.state(), QProcess::Running);
}

// プリンタの設定 chooses the second queue: the user's own default moves there and the next
// print lands on it. A long print shows its progress window, and a stop keeps the lines sent.
TEST_F(Session, TheSetUpDialogMovesTheDefaultAndAStoppedPrintKeepsItsLines)
{
    PrintServer cups;
    if (!cups.start())
        GTEST_SKIP() << "no private CUPS server (needs root and cupsd)";
    extraEnv.insert(QStringLiteral("CUPS_SERVER"), cups.socket);
    writeSettings("TitleLogo=1\nSecondStart=0\n");
    // A hundred short lines and a long last one: the progress stays at 0 % for ten seconds.
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines << QStringLiteral(u"中止の試し 第%1行").arg(i);
    lines << QString(60000, u'x');
    xclip->offer(lines.join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_FALSE(start().isEmpty());

    const QString setupTitle = QStringLiteral(u"^プリンタの設定$");
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+c"), QStringLiteral("r")}));
    std::optional<QString> d = dialog(setupTitle);
    ASSERT_TRUE(d) << "形式→プリンタの設定 opened no dialog";
    // The printers in the server's order: PDF, PDF2.
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("alt+n"), QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    const QString lpoptions = home + QStringLiteral("/.cups/lpoptions");
    EXPECT_TRUE(waitFor([&] { return bytesOf(lpoptions).startsWith("Default PDF2"); }, 10000)) << bytesOf(lpoptions).toStdString();
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+c"), QStringLiteral("r")}));
    d = dialog(setupTitle);
    ASSERT_TRUE(d) << "the set-up dialog did not open again";
    expectLooksLike(QStringLiteral("printsetup-reopened"), [&] { return desk.grabWindow(*d); });
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // The print dialog offers the new default; 印刷 at once.
    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+c"), QStringLiteral("p")}));
    d = dialog(QStringLiteral(u"^印刷$"));
    ASSERT_TRUE(d) << "形式→印刷 opened no print dialog";
    expectLooksLike(QStringLiteral("print-second-queue"), [&] { return desk.grabWindow(*d); });
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    const std::optional<QString> progress = dialog(QStringLiteral(u"^印刷中 - \\(1部目/全1部\\)$"));
    ASSERT_TRUE(progress) << "no progress window";
    expectLooksLike(QStringLiteral("print-progress"), [&] { return desk.grabWindow(*progress); });
    // Esc asks whether to stop; Yes is the default answer.
    ASSERT_TRUE(desk.keys(*progress, {QStringLiteral("Escape")}));
    QString box;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& id : desk.windowsOf(program.processId(), kMainTitle))
            if (id != main && desk.isManaged(id))
                box = id;
        return !box.isEmpty();
    }, 30000)) << "Esc asked nothing";
    ASSERT_TRUE(desk.keys(box, {QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*progress, program.processId())) << "the progress window stays after a stop";

    // One document, on the second queue, with the lines up to the stop in order.
    ASSERT_TRUE(waitFor([&] { return !cups.jobFiles().isEmpty(); }, 60000)) << "nothing arrived";
    waitFor([] { return false; }, 1000);
    const QStringList jobs = cups.jobFiles();
    ASSERT_EQ(jobs.size(), 1);
    const QString text = pdfText(jobs[0]);
    EXPECT_FALSE(text.contains(QStringLiteral("xxxxxxxx"))) << "the stop came after the last line";
    const qsizetype last = text.lastIndexOf(QStringLiteral(u"中止の試し"));
    qsizetype at = 0;
    int printed = 0;
    for (const QString& line : lines.mid(0, 100)) {
        const qsizetype found = text.indexOf(line + u'\n', at);
        if (found < 0)
            break;
        at = found + line.size();
        ++printed;
    }
    EXPECT_GE(printed, 1);
    EXPECT_GE(at, last) << "the lines are not all there in order: " << text.toStdString();
    const QString queued = cups.lpstat({QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), QStringLiteral("PDF2")});
    EXPECT_TRUE(queued.startsWith(QStringLiteral("PDF2-1 "))) << queued.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
}

// A FIFO at ~/.cups/lpoptions is no file for the installed program either: the set-up and
// print dialogs open at once with the server's printers, the print reaches the server's
// default queue, and nothing waits on the FIFO or writes through it.
TEST_F(Session, AFifoForTheUsersLpoptionsFreezesNothing)
{
    PrintServer cups;
    if (!cups.start())
        GTEST_SKIP() << "no private CUPS server (needs root and cupsd)";
    extraEnv.insert(QStringLiteral("CUPS_SERVER"), cups.socket);
    writeSettings("TitleLogo=1\nSecondStart=0\n");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.cups")));
    // Never let go: an open that waits on it holds the program, and its windows do not come.
    FifoWatch fifo(home + QStringLiteral("/.cups/lpoptions"), 0);
    ASSERT_TRUE(fifo.made());
    xclip->offer(QByteArray("through a FIFO"));
    ASSERT_FALSE(start().isEmpty());

    ASSERT_TRUE(desk.keys(main, {QStringLiteral("alt+c"), QStringLiteral("r")}));
    std::optional<QString> d = dialog(QStringLiteral(u"^プリンタの設定$"));
    ASSERT_TRUE(d) << "形式→プリンタの設定 opened no dialog";
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    ASSERT_TRUE(desk.keys(main, {QStringLiteral("ctrl+p")}));
    d = dialog(QStringLiteral(u"^印刷$"));
    ASSERT_TRUE(d) << "Ctrl+P opened no print dialog";
    ASSERT_TRUE(desk.keys(*d, {QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    ASSERT_TRUE(waitFor([&] { return !cups.jobFiles().isEmpty(); }, 60000)) << "nothing arrived";
    EXPECT_TRUE(pdfText(cups.jobFiles().first()).contains(QStringLiteral("through a FIFO")));
    EXPECT_TRUE(cups.lpstat({QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), QStringLiteral("PDF")})
                    .startsWith(QStringLiteral("PDF-1 ")));

    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.written(), QByteArray());
    EXPECT_EQ(program.state(), QProcess::Running);
}
