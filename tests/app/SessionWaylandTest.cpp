// The real program on a Wayland compositor (the private headless sway), driven from outside as a
// user does: keys through wtype, toolbar clicks through a virtual pointer, wl-copy and wl-paste
// as the other program on the clipboard, and a data-control owner of our own that never answers.
#include "OrphanChildren.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"
#include "wayland/WlClipboardTool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace desktop;

namespace {
const QString kMainTitle = QStringLiteral("^Pastrel for Windows$");
const QByteArray kText = "text/plain;charset=utf-8";

// Toolbar buttons by their item number.
enum Button { kTextFormat = 0, kMemory1 = 3, kMemory2 = 4 };

bool samePixels(const QImage& a, const QImage& b)
{
    return !a.isNull() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

QStringList keys(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QLatin1String(n);
    return out;
}

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
        // The keeper that serves the clipboard after an exit becomes ours, to be ended.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        endKeepers();
        ASSERT_EQ(run.prepare(true, {"tabctl32.ocx", "pastrel-keeper", "pastrel-wl-keeper"}).toStdString(), "");
        settings("Pastrel=0\n");
    }

    void TearDown() override
    {
        for (QProcess* p : {&second, &program})
            StopProcess(*p, 10000, 3000);
        if (owner.state() != QProcess::NotRunning) {
            owner.closeWriteChannel();
            StopProcess(owner, 2000, 2000);
        }
        endKeepers();
    }

    static void endKeepers()
    {
        for (pid_t pid : runningChildrenNamed("pastrel-wl-keeper")) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // A window wide enough for the toolbar with the buttons the tests click.
    void settings(const QByteArray& settei)
    {
        putBytes(run.ini, "[Position]\nMainLeft=600\nMainTop=600\nMainWidth=9000\nMainHeight=4500\n[Settei]\n"
                          "TitleLogo=1\nSecondStart=0\nToolBar=0,1,2,98,3,4,5,6,7,8,9,10,11,98,15,16,19,20,99\n"
                          + settei);
    }

    // Starts the program and waits for its main window; "" when it shows none.
    QString start(QProcess& p)
    {
        QProcessEnvironment env = run.environment();
        // The program's warnings (each failure shown to the user) are kept, to be read.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("pastrel.*.warning=true"));
        if (!run.launch(p, env, QProcess::SeparateChannels))
            return {};
        const std::optional<QString> id = desk.waitForWindow(p.processId(), kMainTitle, 60000);
        return id.value_or(QString());
    }

    bool startMain()
    {
        main = start(program);
        return !main.isEmpty();
    }

    // What the program wrote to its error output so far.
    QString messages()
    {
        log += QString::fromUtf8(program.readAllStandardError());
        return log;
    }

    // Menu keys to the main window.
    void menu(std::initializer_list<const char*> names) { ASSERT_TRUE(desk.keys(main, keys(names))); }

    // A toolbar button, found in a screenshot of the window by its glyph.
    QPoint button(int item)
    {
        const QImage glyph(QStringLiteral(PASTREL_RESOURCE_DIR "/toolbar/glyph_%1.xpm").arg(item, 2, 10, QLatin1Char('0')));
        desk.parkPointer();
        const std::optional<QPoint> at = desk.waitForPicture(main, glyph, 120);
        EXPECT_TRUE(at) << "toolbar button " << item << " not found in the window";
        return at.value_or(QPoint());
    }

    void click(int item, int mouse)
    {
        ASSERT_TRUE(desk.activate(main));
        desk.click(button(item), mouse);
    }

    // The clipboard as wl-paste reads it, once it holds what is expected.
    bool clipboardBecomes(const QByteArray& mime, const std::function<bool(const QByteArray&)>& ok, int ms = 15000)
    {
        return waitFor([&] { return tool.types().contains(mime) && ok(tool.read(mime)); }, ms);
    }
    bool clipboardHolds(const QByteArray& text, int ms = 15000)
    {
        return clipboardBecomes(kText, [&](const QByteArray& b) { return b == text; }, ms);
    }

    bool ends(QProcess& p, int ms = 30000) { return waitFor([&] { return p.state() == QProcess::NotRunning; }, ms); }

    QString memory(const char* name) const { return run.appDir + u'/' + QLatin1String(name); }

    ProgramUnderTest run;
    Desktop& desk = Current();
    QProcess program, second, owner;
    QString main, log;
    WlClipboardTool tool;
};
} // namespace

// Each format pasted from another program into memory 1 and copied back through the 編集 menu,
// kept over an exit and a new start; a text through the toolbar's right (paste), left (copy) and
// middle (delete) clicks on memory 2.
TEST_F(WaylandSession, EveryFormatGoesThroughTheMenusAndTheToolbarAndSurvivesARestart)
{
    ASSERT_TRUE(startMain()) << "no main window";
    const QByteArray text = QStringLiteral(u"日本語のテキスト　一番目のメモリ").toUtf8();
    const QByteArray png = bytesOf(QStringLiteral(PASTREL_PICTURE_FIXTURES "/reference/shapes.png"));
    const QImage image = QImage::fromData(png);
    const QByteArray wmf = bytesOf(QStringLiteral(PASTREL_PICTURE_FIXTURES "/hand/figures.wmf"));
    ASSERT_FALSE(image.isNull());
    ASSERT_FALSE(wmf.isEmpty());

    struct Case {
        const char* formatKey; // 形式 → テキスト, ビットマップ, メタファイル
        QByteArray mime;
        QByteArray offered;
        std::function<bool(const QByteArray&)> same;
        const char* file;
    };
    const std::vector<Case> cases = {
        {"t", kText, text, [&](const QByteArray& b) { return b == text; }, "pttxt1.dat"},
        {"b", "image/png", png, [&](const QByteArray& b) { return samePixels(QImage::fromData(b), image); }, "ptbmp1.bmp"},
        {"m", "image/x-wmf", wmf, [&](const QByteArray& b) { return b == wmf; }, "ptwmf1.wmf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime.toStdString());
        menu({"alt+c", c.formatKey});
        ASSERT_TRUE(tool.offer(c.offered, c.mime));
        menu({"alt+e", "p", "1"}); // 貼り付け → １
        // Something else on the clipboard, so what comes back can only come from the memory.
        ASSERT_TRUE(tool.offer("placeholder", kText));
        menu({"alt+e", "c", "1"}); // コピー → １
        EXPECT_TRUE(clipboardBecomes(c.mime, c.same)) << "memory 1 did not come back";
    }

    const QByteArray clicked = QStringLiteral(u"ツールバーから貼り付けた").toUtf8();
    click(kTextFormat, 1);
    ASSERT_TRUE(tool.offer(clicked, kText));
    click(kMemory2, 3);
    ASSERT_TRUE(tool.offer("placeholder", kText));
    click(kMemory2, 1);
    EXPECT_TRUE(clipboardHolds(clicked)) << "right then left on memory 2 did not bring the text back";
    ASSERT_TRUE(tool.offer("placeholder", kText));
    click(kMemory2, 2); // middle: delete
    // An empty memory copies nothing.
    click(kMemory2, 1);
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(tool.read(kText), "placeholder") << "the middle click did not empty memory 2";

    menu({"alt+c", "x"}); // 形式 → 終了
    ASSERT_TRUE(ends(program)) << desk.describeProcess(program.processId()).toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(bytesOf(memory("pttxt1.dat")), text + "\r\n");
    EXPECT_TRUE(samePixels(QImage(memory("ptbmp1.bmp")), image));
    EXPECT_EQ(bytesOf(memory("ptwmf1.wmf")), wmf);
    EXPECT_FALSE(QFile::exists(memory("pttxt2.dat")));

    // Started again: every memory is back and goes onto the clipboard again.
    ASSERT_TRUE(startMain()) << "no main window on the second start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime.toStdString());
        ASSERT_TRUE(tool.offer("placeholder", kText));
        menu({"alt+c", c.formatKey});
        menu({"alt+e", "c", "1"});
        EXPECT_TRUE(clipboardBecomes(c.mime, c.same)) << "memory 1 did not survive the restart";
    }
}

TEST_F(WaylandSession, ASecondStartIsRefusedWhileTheFirstRuns)
{
    ASSERT_TRUE(startMain());
    const QByteArray before = bytesOf(run.ini);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(run.launch(second));
    // Its only window is the stop message; answering it ends the copy.
    const std::optional<QString> box = desk.waitForWindow(second.processId(), kMainTitle, 60000);
    ASSERT_TRUE(box) << "the second copy shows no message";
    EXPECT_EQ(desk.windowsOf(second.processId()).size(), 1);
    // A key sent as the box maps may arrive before the box has the keyboard: ask again.
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        ASSERT_TRUE(desk.keys(*box, {QStringLiteral("Return")}));
        ended = ends(second, 10000);
    }
    ASSERT_TRUE(ended) << "Return does not end the second copy";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(desk.windowsOf(program.processId(), kMainTitle), QStringList{main});
    EXPECT_EQ(bytesOf(run.ini), before);
}

// With the option on, the kept text is on the clipboard right after the start, before the
// window had any input; and what a paste then stores is what the clipboard holds.
TEST_F(WaylandSession, TheKeptTextIsOnTheClipboardRightAfterTheStart)
{
    settings("Pastrel=1\n");
    const QByteArray kept = QStringLiteral(u"起動時に戻すテキスト").toUtf8();
    putBytes(memory("pttxt0.dat"), kept + "\r\n");
    ASSERT_TRUE(tool.offer("stale", kText));
    ASSERT_TRUE(startMain());
    EXPECT_TRUE(clipboardHolds(kept, 5000)) << "on the clipboard: " << tool.read(kText).toStdString();

    menu({"alt+e", "p", "3"});
    menu({"alt+c", "x"});
    ASSERT_TRUE(ends(program));
    EXPECT_EQ(bytesOf(memory("pttxt3.dat")), kept + "\r\n");
    EXPECT_EQ(bytesOf(memory("pttxt0.dat")), kept + "\r\n");
}

// The text the program put there is still there for wl-paste once it has ended.
TEST_F(WaylandSession, TheClipboardIsStillReadableAfterTheProgramEnds)
{
    const QByteArray text = QStringLiteral(u"終了後も読める").toUtf8();
    putBytes(memory("pttxt5.dat"), text + "\r\n");
    ASSERT_TRUE(startMain());
    menu({"alt+e", "c", "5"});
    ASSERT_TRUE(clipboardHolds(text));
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(ends(program));
    EXPECT_TRUE(clipboardHolds(text, 5000)) << "after the exit: " << tool.read(kText).toStdString();
    // Until another program takes the clipboard: then nothing of ours stays behind.
    ASSERT_TRUE(tool.offer("newer", kText));
    EXPECT_TRUE(waitFor([] { return runningChildrenNamed("pastrel-wl-keeper").isEmpty(); }, 5000));
    EXPECT_EQ(tool.read(kText), "newer");
}

// An owner that takes the request and never writes: the paste gives up within the read's
// limits with the Japanese message, keeps the memory, and the program goes on answering.
TEST_F(WaylandSession, AStalledOwnerFailsThePasteWithAMessageAndTheProgramAnswers)
{
    const QByteArray old = QStringLiteral(u"前からのメモリ").toUtf8();
    putBytes(memory("pttxt1.dat"), old + "\r\n");
    ASSERT_TRUE(startMain());
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startWaylandClient(owner, QStringLiteral(DATA_CONTROL_OWNER), {QStringLiteral("silent")});
    ASSERT_TRUE(waitFor([&] { return owner.canReadLine(); }, 10000));
    ASSERT_EQ(owner.readLine().trimmed(), "ready");
    ASSERT_TRUE(waitFor([&] { return tool.types().contains(kText); }, 10000));

    QElapsedTimer t;
    t.start();
    menu({"alt+e", "p", "1"});
    QString box;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& id : desk.windowsOf(program.processId()))
            if (id != main)
                box = id;
        return !box.isEmpty();
    }, 30000)) << "no message after the paste; the program logged: " << messages().toStdString();
    std::printf("the message came after %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_TRUE(waitFor([&] { return messages().contains(QStringLiteral(u"(応答がありません)")); }, 5000))
        << messages().toStdString();
    ASSERT_TRUE(desk.keys(box, {QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&] { return !desk.windowsOf(program.processId()).contains(box); }, 10000));

    // It answers: memory 1 still holds the old text and goes onto the clipboard.
    menu({"alt+e", "c", "1"});
    EXPECT_TRUE(clipboardHolds(old)) << "on the clipboard: " << tool.read(kText).toStdString();
    menu({"alt+c", "x"});
    ASSERT_TRUE(ends(program));
    EXPECT_EQ(bytesOf(memory("pttxt1.dat")), old + "\r\n");
}
