// The data-control clipboard against a real compositor (the headless sway of scripts/sway.sh),
// with wl-copy and wl-paste, our own misbehaving owner and the keeper as the other programs.
#include "QtValuePrinters.h"
#include "WaitFor.h"
#include "WmfBuilder.h"
#include "platform/PlatformError.h"
#include "platform/wayland/WaylandClipboard.h"
#include "wayland/WlClipboardTool.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QImage>
#include <gtest/gtest.h>
#include <csignal>

namespace {
QByteArray png()
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 90));
    image.setPixel(3, 2, qRgb(0, 255, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray wmf() { return WmfBuilder().rectangle(10, 10, 90, 40).build(); }

// Running, not ended (an ended process stays a zombie until its parent collects it).
bool alive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end > 0 && end + 2 < line.size() && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

const QByteArray kText = "text/plain;charset=utf-8";

// The error a read throws; empty when it threw none.
QString failureOf(WaylandClipboard& c, const QByteArray& mime)
{
    try {
        c.read(mime);
    } catch (const PlatformError& e) {
        return e.text();
    }
    return {};
}

class WaylandClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!usePrivateCompositor())
            GTEST_SKIP() << "no private Wayland compositor: start one with scripts/sway.sh (./test.sh does)";
        clipboard_ = std::make_unique<WaylandClipboard>(WaylandClipboard::Limits{});
        ASSERT_TRUE(clipboard_->isOpen()) << "the private compositor offers no data-control";
    }
    WaylandClipboard& clipboard() { return *clipboard_; }
    WlClipboardTool tool_;
    std::unique_ptr<WaylandClipboard> clipboard_;
};

struct Sample {
    const char* name;
    QByteArray mime;
    QByteArray bytes;
};

std::vector<Sample> samples()
{
    return {{"text", kText, QStringLiteral(u"貼り付け\nline 2\t").toUtf8()},
            {"png", "image/png", png()},
            {"wmf", "image/x-wmf", wmf()}};
}
} // namespace

TEST_F(WaylandClipboardTest, ReadsWhatAnotherProgramCopied)
{
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(tool_.offer(s.bytes, s.mime));
        EXPECT_TRUE(clipboard().mimeTypes().contains(s.mime));
        EXPECT_EQ(clipboard().read(s.mime), std::optional<QByteArray>(s.bytes));
        EXPECT_EQ(clipboard().read("application/x-not-offered"), std::nullopt);
        EXPECT_FALSE(clipboard().ownedByUs());
    }
}

TEST_F(WaylandClipboardTest, WhatWeSetIsReadByOthersUntilTheyTakeTheClipboard)
{
    // Large enough that the writes to wl-paste take many turns of the event loop.
    const QByteArray big(8 << 20, 'b');
    QList<WaylandClipboard::Item> items;
    for (const Sample& s : samples())
        items.append({s.mime, s.bytes});
    items.append({"text/x-big", big});
    items.append({kText, "a second text of the same type is not offered"});
    clipboard().set(items);

    EXPECT_TRUE(clipboard().ownedByUs());
    EXPECT_EQ(clipboard().mimeTypes(), (QList<QByteArray>{kText, "image/png", "image/x-wmf", "text/x-big"}));
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(tool_.read(s.mime), s.bytes);
        // Our own reader, answered by our own source on the same connection.
        EXPECT_EQ(clipboard().read(s.mime), std::optional<QByteArray>(s.bytes));
    }
    EXPECT_EQ(tool_.read("text/x-big").size(), big.size());
    // More than a pipe holds: our reader and our writer take turns in one wait.
    EXPECT_EQ(clipboard().read("text/x-big"), std::optional<QByteArray>(big));
    EXPECT_TRUE(clipboard().ownedByUs());

    ASSERT_TRUE(tool_.offer("other", kText));
    EXPECT_FALSE(clipboard().ownedByUs());
    EXPECT_EQ(clipboard().read(kText), std::optional<QByteArray>("other"));
}

TEST_F(WaylandClipboardTest, ClearLeavesNoSelection)
{
    clipboard().set({{kText, "soon gone"}});
    clipboard().clear();
    EXPECT_FALSE(clipboard().ownedByUs());
    EXPECT_TRUE(clipboard().mimeTypes().isEmpty());
    int exitCode = 0;
    tool_.read(kText, &exitCode);
    EXPECT_NE(exitCode, 0);
}

TEST_F(WaylandClipboardTest, AReaderThatLeavesEarlyDoesNotEndUs)
{
    // wl-paste closes its end after the first bytes; our next write meets a closed pipe.
    const QByteArray big(4 << 20, 'q');
    clipboard().set({{kText, big}});
    EXPECT_EQ(runWaylandClient(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("wl-paste -n | head -c 3")}),
              "qqq");
    EXPECT_TRUE(clipboard().ownedByUs());
    EXPECT_EQ(tool_.read(kText).size(), big.size());
}

TEST_F(WaylandClipboardTest, AReaderBeingAnsweredGetsAllOfItWhenWeGo)
{
    const QByteArray big(4 << 20, 'g');
    clipboard().set({{kText, big}});
    // A reader that starts taking in only after we have gone: its request has come, and our
    // writes wait on its full pipe.
    QProcess reader;
    startWaylandClient(reader, QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("wl-paste -n | (sleep 3; wc -c)")});
    waitFor([] { return false; }, 1500);
    clipboard_.reset();
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(reader.readAllStandardOutput().trimmed(), QByteArray::number(big.size()));
}

// Owners that never finish: each read fails within the limits with the text the X11 reader
// gives, and the same selection is not asked again until it changes.
TEST_F(WaylandClipboardTest, AnOwnerThatNeverFinishesIsBoundedAndNotAskedAgain)
{
    struct Case {
        const char* mode;
        WaylandClipboard::Limits limits;
        QString failure; // of the first read
        QString stall;   // of every read after it
    };
    const std::vector<Case> cases{
        {"silent", {1000, 5000, 0}, QStringLiteral(u"クリップボードを開けません。(応答がありません)"),
         QStringLiteral(u"クリップボードを開けません。(応答がありません)")},
        {"trickle", {1000, 1500, 0},
         QStringLiteral(u"クリップボードのデータを最後まで受け取れませんでした。(転送に時間がかかりすぎます)"),
         QStringLiteral(u"クリップボードを開けません。(転送に時間がかかりすぎます)")},
        {"flood", {1000, 20000, 8 << 20}, QStringLiteral(u"クリップボードのデータが大きすぎるため読み込めません。"),
         QStringLiteral(u"クリップボードのデータが大きすぎるため読み込めません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WaylandClipboard reader(c.limits);
        QProcess owner;
        startWaylandClient(owner, QStringLiteral(DATA_CONTROL_OWNER), {QString::fromLatin1(c.mode)});
        ASSERT_TRUE(waitFor([&] { return owner.canReadLine(); }, 10000)) << owner.readAllStandardError().constData();
        ASSERT_EQ(owner.readLine(), "ready\n");
        ASSERT_TRUE(reader.mimeTypes().contains(kText));

        QElapsedTimer t;
        t.start();
        EXPECT_EQ(failureOf(reader, kText), c.failure);
        EXPECT_LT(t.elapsed(), 15000); // only catches a read that hangs
        EXPECT_TRUE(reader.stalled());
        t.restart();
        EXPECT_EQ(failureOf(reader, kText), c.stall);
        EXPECT_LT(t.elapsed(), std::min(c.limits.idleMs, 1000)) << "the stalled owner was asked again";

        // A new selection is asked again.
        ASSERT_TRUE(tool_.offer("fresh", kText));
        EXPECT_FALSE(reader.stalled());
        EXPECT_EQ(reader.read(kText), std::optional<QByteArray>("fresh"));
        owner.closeWriteChannel();
        if (!owner.waitForFinished(5000))
            owner.kill();
        owner.waitForFinished(2000);
    }
}

TEST_F(WaylandClipboardTest, TheKeeperServesAfterTheSettingProgramEndedUntilAnotherTakesOver)
{
    const QByteArray text = QStringLiteral(u"終了後も残る").toUtf8();
    int exitCode = -1;
    const QByteArray out = runWaylandClient(QStringLiteral(SET_AND_EXIT), {QStringLiteral(PASTREL_WL_KEEPER),
                                                                           QString::fromLatin1(kText),
                                                                           QString::fromUtf8(text)},
                                            &exitCode);
    ASSERT_EQ(exitCode, 0);
    const pid_t keeper = pid_t(out.trimmed().toLongLong());
    ASSERT_GT(keeper, 0);
    struct Stop {
        pid_t pid;
        ~Stop() { ::kill(pid, SIGTERM); }
    } stop{keeper};

    // Long after the setting program's own reads would have ended.
    QThread::msleep(500);
    EXPECT_EQ(tool_.read(kText), text);
    EXPECT_EQ(tool_.read(kText), text) << "the keeper serves more than once";
    EXPECT_TRUE(alive(keeper));

    ASSERT_TRUE(tool_.offer("newer", kText));
    EXPECT_TRUE(waitFor([&] { return !alive(keeper); }, 5000)) << "the keeper did not end";
    EXPECT_EQ(tool_.read(kText), "newer");
}

TEST(WaylandClipboardWithoutDisplay, OpensNothingAndSaysSo)
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    WaylandClipboard c(WaylandClipboard::Limits{});
    if (!display.isEmpty())
        qputenv("WAYLAND_DISPLAY", display);
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(c.ownedByUs());
    EXPECT_TRUE(c.mimeTypes().isEmpty());
    EXPECT_EQ(failureOf(c, kText), QStringLiteral(u"クリップボードを開けません。"));
    EXPECT_THROW(c.set({{kText, "x"}}), PlatformError);
}
