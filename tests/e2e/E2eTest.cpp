// A user's sessions with the installed program: a real window manager, a private home, real
// input from outside (xdotool) and xclip as the other program on the clipboard. What the
// windows show is compared against reviewed screenshots in reference/.
#include "../x11/XclipTool.h"
#include "Desktop.h"
#include "TestFiles.h"
#include "WmfBuilder.h"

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
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(dir.isValid());
        prefix = dir.filePath(QStringLiteral("prefix"));
        int code = 0;
        const QString out = run(QStringLiteral(PASTREL_CMAKE), {QStringLiteral("--install"), QStringLiteral(PASTREL_BUILD_DIR),
                                                                 QStringLiteral("--prefix"), prefix}, &code, 120000);
        ASSERT_EQ(code, 0) << out.toStdString();
        programDir = prefix + QStringLiteral("/lib/pastrel");
        ASSERT_TRUE(QFile::exists(prefix + QStringLiteral("/bin/pastrel")));

        home = dir.filePath(QStringLiteral("home"));
        for (const char* d : {"", "/.config", "/.local/share", "/.cache", "/run"})
            QDir().mkpath(home + QLatin1String(d));
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        ini = home + QStringLiteral("/.config/Pastrel/Pastrel.ini");

        if (!windowManagerRunning()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home);
            for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
                env.insert(QLatin1String(v), dir.filePath(QStringLiteral("wm")));
            wm.setProcessEnvironment(env);
            wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            ASSERT_TRUE(wm.waitForStarted()) << "openbox is needed (scripts/install-deps.sh test)";
            ASSERT_TRUE(waitFor(windowManagerRunning, 20000));
        }
        parkPointer();
    }

    void TearDown() override
    {
        for (QProcess* p : {&second, &program}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000)) {
                    p->kill();
                    p->waitForFinished(3000);
                }
            }
        }
        // The help viewer runs on its own; it is ours all the same.
        for (qint64 pid : viewers)
            ::kill(pid_t(pid), SIGTERM);
        if (wm.state() != QProcess::NotRunning) {
            wm.terminate();
            if (!wm.waitForFinished(5000)) {
                wm.kill();
                wm.waitForFinished(2000);
            }
        }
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LC_ALL"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(prefix + QStringLiteral("/bin/pastrel"), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // Starts the program and waits for its main window with the menus on; finds its buttons.
    QString start()
    {
        launch(program);
        return attach();
    }

    QString attach()
    {
        const std::optional<QString> id = waitForWindow(program.processId(), kMainTitle, 60000);
        if (!id) {
            ADD_FAILURE() << "no main window";
            return {};
        }
        main = *id;
        // The toolbar takes clicks once the start is over, which the title window's end shows.
        EXPECT_TRUE(waitFor([&] {
            const QStringList ids = windowsOf(program.processId());
            return std::none_of(ids.begin(), ids.end(), isSplash);
        }, 60000)) << "the title window stays";
        findButtons();
        return main;
    }

    // Toolbar buttons are found in a screenshot of the window by their glyphs, so a move of the
    // window or another menu font moves the clicks along.
    void findButtons()
    {
        buttons.clear();
        parkPointer();
        for (int item : {kText, kBitmap, kMetafile, kMemory1, kExit, kBar, kSet, kHelp}) {
            const QImage glyph(QStringLiteral(PASTREL_E2E_RESOURCE_DIR "/toolbar/glyph_%1.xpm").arg(item, 2, 10, QLatin1Char('0')));
            std::optional<QPoint> at;
            waitFor([&] {
                const QRect g = geometryOf(main);
                const QRect top(g.x(), g.y(), g.width(), std::min(g.height(), 120));
                at = find(grab(top), glyph);
                if (at)
                    *at += top.topLeft();
                return at.has_value();
            }, 10000);
            if (at)
                buttons.insert(item, *at);
        }
    }

    QPoint button(int item)
    {
        EXPECT_TRUE(buttons.contains(item)) << "toolbar button " << item << " not found in the window";
        return buttons.value(item);
    }

    void clickButton(int item, int mouse) { click(button(item), mouse); }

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

    std::optional<QString> dialog(const QString& title) { return waitForWindow(program.processId(), title, 30000); }

    bool closed(const QString& id, qint64 pid)
    {
        return waitFor([&] { return !windowsOf(pid).contains(id); }, 20000);
    }

    // The clipboard as the other program reads it, once it holds what is expected.
    bool clipboardBecomes(const QString& target, const std::function<bool(const QByteArray&)>& ok)
    {
        return waitFor([&] { return xclip.targets().contains(target) && ok(xclip.read(target)); }, 15000);
    }

    bool ends(QProcess& p) { return waitFor([&] { return p.state() == QProcess::NotRunning; }, 30000); }

    QTemporaryDir dir;
    QString prefix, programDir, home, ini;
    QProcess wm, program, second;
    QString main;
    QMap<int, QPoint> buttons;
    QList<qint64> viewers;
    XclipTool xclip;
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
} // namespace

// First start: the title window alone, then the main window once the title is gone; then a
// text, a bitmap and a metafile pasted into memories, copied back, kept over an exit and a
// new start.
TEST_F(Session, MemoriesOfEveryFormatComeBackAndSurviveARestart)
{
    writeSettings("TitleLogo=0\nSecondStart=0\n");
    xclip.offer(QStringLiteral(u"起動時のクリップボード").toUtf8());
    launch(program);

    QString title;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& id : windowsOf(program.processId()))
            if (isSplash(id))
                title = id;
        return !title.isEmpty();
    }, 60000)) << "no title window";
    expectLooksLike(QStringLiteral("title"), [&] { return grabWindow(title); });
    ASSERT_TRUE(closed(title, program.processId())) << "the title window stays";

    ASSERT_FALSE(attach().isEmpty());
    expectLooksLike(QStringLiteral("main"), [&] { parkPointer(); return grabWindow(main); });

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
        xclip.offer(c.offered, c.target);
        clickButton(kMemory1, 3); // right: paste into memory 1
        // Something else on the clipboard, so what comes back can only come from the memory.
        waitFor([] { return false; }, 300);
        xclip.offer(QByteArray("placeholder"));
        clickButton(kMemory1, 1); // left: copy memory 1
        EXPECT_TRUE(clipboardBecomes(c.target, c.same)) << "memory 1 did not come back";
    }
    // The last memory shown is the metafile.
    expectLooksLike(QStringLiteral("main-metafile"), [&] { parkPointer(); return grabWindow(main); });

    clickButton(kExit, 1);
    ASSERT_TRUE(ends(program)) << "終了 did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The install's program folder is writable here, so the memories lie in it.
    EXPECT_EQ(bytesOf(programDir + QStringLiteral("/pttxt1.dat")), text + "\r\n");
    EXPECT_TRUE(samePixels(QImage(programDir + QStringLiteral("/ptbmp1.bmp")), bitmap));
    EXPECT_EQ(bytesOf(programDir + QStringLiteral("/ptwmf1.wmf")), wmf);

    // Started again: every memory is back and goes onto the clipboard again.
    ASSERT_FALSE(start().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        xclip.offer(QByteArray("placeholder"));
        clickButton(c.format, 1);
        clickButton(kMemory1, 1);
        EXPECT_TRUE(clipboardBecomes(c.target, c.same)) << "memory 1 did not survive the restart";
    }
    // Closed by the window manager (Alt+F4 asks the window to close, as its close box does).
    ASSERT_TRUE(keys(main, {QStringLiteral("alt+F4")}));
    ASSERT_TRUE(ends(program)) << "closing the window did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(bytesOf(programDir + QStringLiteral("/pttxt1.dat")), text + "\r\n");
}

TEST_F(Session, ASecondStartIsRefusedWhileTheFirstRuns)
{
    writeSettings("TitleLogo=1\nSecondStart=0\n");
    xclip.offer(QStringLiteral(u"起動時のクリップボード").toUtf8());
    ASSERT_FALSE(start().isEmpty());
    const QByteArray settings = bytesOf(ini);

    launch(second);
    const std::optional<QString> box = waitForWindow(second.processId(), kMainTitle, 60000);
    ASSERT_TRUE(box) << "the second copy shows no message";
    EXPECT_EQ(windowsOf(second.processId()).size(), 1) << "the second copy shows more than its message";
    expectLooksLike(QStringLiteral("second-start"), [&] { return grabWindow(*box); });
    ASSERT_TRUE(keys(*box, {QStringLiteral("Return")}));
    ASSERT_TRUE(ends(second));
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(windowsOf(program.processId(), kMainTitle), QStringList{main});
    EXPECT_EQ(bytesOf(ini), settings);
}

// Each dialog opened from the toolbar, a menu or its key, changed, confirmed and opened again.
TEST_F(Session, DialogsKeepWhatWasConfirmed)
{
    writeSettings("TitleLogo=1\nSecondStart=0\nCyaret=0\n");
    xclip.offer(QStringLiteral(u"起動時のクリップボード").toUtf8());
    ASSERT_FALSE(start().isEmpty());
    const QString othersTitle = QStringLiteral(u"^その他の設定$");
    const QString toolbarTitle = QStringLiteral(u"^ツールバーの設定$");

    // Other settings from the SET button: the caret option on, OK.
    clickButton(kSet, 1);
    std::optional<QString> d = dialog(othersTitle);
    ASSERT_TRUE(d) << "SET opened no dialog";
    // The focus starts on the first box; the fourth is the caret position.
    ASSERT_TRUE(keys(*d, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space"),
                          QStringLiteral("Return")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    EXPECT_TRUE(waitFor([&] { return bytesOf(ini).contains("Cyaret=1"); }, 10000)) << bytesOf(ini).toStdString();
    // Opened again from the menu, it shows the box checked.
    ASSERT_TRUE(keys(main, {QStringLiteral("alt+s"), QStringLiteral("o")}));
    d = dialog(othersTitle);
    ASSERT_TRUE(d) << "設定→その他の設定 opened no dialog";
    expectLooksLike(QStringLiteral("others-reopened"), [&] { return grabWindow(*d); });
    ASSERT_TRUE(keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    // The status bar shows the caret position now.
    expectLooksLike(QStringLiteral("main-caret"), [&] { parkPointer(); return grabWindow(main); });

    // Toolbar settings from BAR: the last shown button (help) hidden, OK.
    clickButton(kBar, 1);
    d = dialog(toolbarTitle);
    ASSERT_TRUE(d) << "BAR opened no dialog";
    const QByteArray before = bytesOf(ini);
    ASSERT_TRUE(keys(*d, {QStringLiteral("alt+a"), QStringLiteral("End"), QStringLiteral("alt+r"), QStringLiteral("alt+y")}));
    ASSERT_TRUE(closed(*d, program.processId()));
    EXPECT_TRUE(waitFor([&] { return bytesOf(ini) != before && bytesOf(ini).contains("ToolBar="); }, 10000));
    findButtons();
    EXPECT_FALSE(buttons.contains(kHelp)) << "the hidden button is still on the toolbar";
    ASSERT_TRUE(buttons.contains(kBar));
    clickButton(kBar, 1);
    d = dialog(toolbarTitle);
    ASSERT_TRUE(d) << "BAR opened no dialog the second time";
    expectLooksLike(QStringLiteral("toolbar-reopened"), [&] { return grabWindow(*d); });
    ASSERT_TRUE(keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // About from F2; its icon changes every second, so the window matches once it shows the
    // frame of the reference.
    ASSERT_TRUE(keys(main, {QStringLiteral("F2")}));
    d = dialog(QStringLiteral(u"^バージョン情報$"));
    ASSERT_TRUE(d) << "F2 opened no version window";
    expectLooksLike(QStringLiteral("about"), [&] { return grabWindow(*d); });
    ASSERT_TRUE(keys(*d, {QStringLiteral("Escape")}));
    ASSERT_TRUE(closed(*d, program.processId()));

    // Help from F1: the viewer, a program of its own, shows the contents.
    ASSERT_TRUE(keys(main, {QStringLiteral("F1")}));
    QString viewer;
    ASSERT_TRUE(waitFor([&] {
        const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                         QStringLiteral(u"Pastrel のヘルプ")}).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            if (const qint64 pid = pidOf(id); pid > 0 && !viewers.contains(pid))
                viewers << pid;
            viewer = id;
        }
        return !viewer.isEmpty() && nameOf(viewer).contains(QStringLiteral(u"目次"));
    }, 30000)) << "F1 showed no contents: " << nameOf(viewer).toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
}
