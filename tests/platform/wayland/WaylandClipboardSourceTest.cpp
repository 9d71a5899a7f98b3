// The program's clipboard service over data-control, against the private headless compositor
// of scripts/sway.sh, with wl-copy and wl-paste as the other program.
#include "QtValuePrinters.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "WmfBuilder.h"
#include "picture/Picture.h"
#include "platform/PlatformError.h"
#include "platform/wayland/WaylandClipboardSource.h"
#include "wayland/WlClipboardTool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <csignal>

namespace {
// Exercises WaylandClipboardService from both sides of one compositor: tool_ offers and reads data
// as the other program, while service() and source() show what our side sees. SetUp builds a fresh
// service for each test, but the compositor's selection is shared and outlasts a test, so a test
// first puts up the data it relies on. Text, picture and metafile samples go through another
// process and are compared with the originals. Two tests run helper programs, one that owns the
// clipboard without answering and one that sets text and exits, and TearDown ends the keepers that
// are left.
QImage testImage()
{
    QImage image(9, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 240));
    // One odd pixel off the centre shows a mirrored image: in 9 by 4, a horizontal flip would move
    // it to (6, 1) and a vertical one to (2, 2).
    image.setPixel(2, 1, qRgb(255, 0, 0));
    return image;
}

// QImage's comparison also looks at the pixel format, and a decoded PNG may come back in another
// one than RGB32, so pictures are brought to one format before they are compared.
QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

const QByteArray kUtf8 = "text/plain;charset=utf-8";
const QByteArray kWmf = "image/x-wmf";
// Text outside ASCII, a line break and a tab at the very end: a wrong encoding or a trimmed end
// would both show.
const QString kSample = QStringLiteral(u"貼り付け\n二行目\t");
const QByteArray kWmfBytes = WmfBuilder().rectangle(10, 10, 90, 40).build();

// The keepers of our build still running: started detached, they are ended by their pid.
QList<pid_t> runningKeepers()
{
    QList<pid_t> pids;
    // Both sides are resolved to canonical paths, since /proc/<pid>/exe is a link and the
    // configured path may contain links too.
    const QString keeper = QFileInfo(QStringLiteral(PASTREL_WL_KEEPER)).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Drops the entries of /proc that are no process: "1234" converts and sets the flag,
        // "self" or "sys" does not.
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == keeper)
            pids.append(pid);
    }
    return pids;
}

class WaylandClipboardSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip ends SetUp with service_ still null. The test body does not run then, but
        // TearDown does, so TearDown must not use the service.
        if (!usePrivateCompositor())
            GTEST_SKIP() << "no private Wayland compositor: start one with scripts/sway.sh (./test.sh does)";
        service_ = std::make_unique<WaylandClipboardService>(WaylandClipboard::Limits{1000, 5000, 0},
                                                             QStringLiteral(PASTREL_WL_KEEPER));
        ASSERT_TRUE(source().isOpen()) << "the private compositor offers no data-control";
    }
    void TearDown() override
    {
        // A keeper left over would go on holding the clipboard and would upset the test that
        // expects exactly one of them.
        for (pid_t pid : runningKeepers())
            ::kill(pid, SIGTERM);
    }
    // The cast is unchecked: it holds only as long as the service is built on a
    // WaylandClipboardSource, and only once SetUp has made service_.
    WaylandClipboardSource& source() { return static_cast<WaylandClipboardSource&>(service_->source()); }
    SourcedClipboard& service() { return *service_; }

    WlClipboardTool tool_;
    std::unique_ptr<WaylandClipboardService> service_;
};
} // namespace

// Another program's data in each of our formats; the other two are not there.
TEST_F(WaylandClipboardSourceTest, ReadsEachFormatAnotherProgramCopied)
{
    const struct {
        const char* name;
        QByteArray mime;
        QByteArray bytes;
        ClipFormat format;
    } cases[] = {
        {"text", kUtf8, kSample.toUtf8(), kText},
        {"png", "image/png", pngBytes(testImage()), kBitmap},
        {"wmf", kWmf, kWmfBytes, kMetafile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each offer replaces the one before, so from the second case on the loop also shows that
        // the former format is no longer reported.
        ASSERT_TRUE(tool_.offer(c.bytes, c.mime));
        EXPECT_EQ(source().ownership(), ClipboardSource::Ownership::NotOurs);
        // Exactly one of the three may be present: in the "png" case kBitmap must give true, kText
        // and kMetafile false.
        for (ClipFormat f : {kText, kBitmap, kMetafile})
            EXPECT_EQ(service().ClipboardHasFormat(f), f == c.format) << f;
        // Text and metafile must come back exactly as offered; the bitmap has been through PNG, so
        // its pixels are compared instead of its bytes.
        switch (c.format) {
        case kText: EXPECT_EQ(service().ClipboardGetText(), kSample); break;
        case kBitmap: EXPECT_EQ(rgb(service().ClipboardGetPicture(kBitmap).image()), testImage()); break;
        case kMetafile: EXPECT_EQ(service().ClipboardGetPicture(kMetafile).metafile().bytes(), kWmfBytes); break;
        }
    }
}

// Each of our sets is read by another program in its format, with the formats set before
// still there; then another program's copy takes the clipboard from us.
TEST_F(WaylandClipboardSourceTest, OurSetsAreReadByOthersWithTheOtherFormatsKept)
{
    // Starts from a clipboard that belongs to another program, so the first set has to take it
    // over.
    tool_.offer("former", kUtf8);
    const QImage image = testImage();
    const QString later = QStringLiteral(u"後のテキスト");

    service().ClipboardSetText(kSample);
    EXPECT_EQ(source().ownership(), ClipboardSource::Ownership::Ours);
    EXPECT_EQ(QString::fromUtf8(tool_.read(kUtf8)), kSample);
    // One text set is offered under more than one type; a reader that asks for the type without a
    // charset gets the same UTF-8 bytes.
    EXPECT_EQ(QString::fromUtf8(tool_.read("text/plain")), kSample);

    service().ClipboardSetPicture(Picture::fromImage(image), kBitmap);
    service().ClipboardSetPicture(Picture::fromMetafile(WmfPicture::fromBytes(kWmfBytes)), kMetafile);
    // Text is set a second time, after both pictures: it must replace only the former text, which
    // the reads below check by finding `later` beside the PNG and the metafile.
    service().ClipboardSetText(later);
    EXPECT_EQ(source().ownership(), ClipboardSource::Ownership::Ours);
    const QList<QByteArray> types = tool_.types();
    EXPECT_EQ(QString::fromUtf8(tool_.read(kUtf8)), later);
    EXPECT_EQ(rgb(QImage::fromData(tool_.read("image/png"), "PNG")), image);
    // The metafile goes out under each type name the codec lists, and every one of them must
    // deliver the same bytes.
    for (const QString& type : ClipboardCodec::metafileMimeTypes()) {
        EXPECT_TRUE(types.contains(type.toLatin1())) << type.toStdString();
        EXPECT_EQ(tool_.read(type.toLatin1()), kWmfBytes) << type.toStdString();
    }
    // What we hold is handed to us whole, without a read through the compositor.
    EXPECT_EQ(service().ClipboardGetText(), later);
    EXPECT_EQ(rgb(service().ClipboardGetPicture(kBitmap).image()), image);

    ASSERT_TRUE(tool_.offer("taken", kUtf8));
    EXPECT_EQ(source().ownership(), ClipboardSource::Ownership::NotOurs);
    EXPECT_EQ(service().ClipboardGetText(), QStringLiteral("taken"));
    EXPECT_FALSE(service().ClipboardHasFormat(kBitmap)) << "our own picture is still shown";
}

TEST_F(WaylandClipboardSourceTest, ClearEmptiesTheClipboard)
{
    service().ClipboardSetText(kSample);
    service().ClipboardClear();
    EXPECT_EQ(source().ownership(), ClipboardSource::Ownership::NotOurs);
    EXPECT_FALSE(service().ClipboardHasFormat(kText));
    // Polled, not checked once: the clear travels through the compositor before another process
    // can see it.
    EXPECT_TRUE(waitFor([&] { return tool_.types() == QList<QByteArray>{""}; }, 5000)) << tool_.types().join(" ").constData();
}

// An owner that never answers fails the read within the limits, and is not waited for again
// until the clipboard changes.
TEST_F(WaylandClipboardSourceTest, AnOwnerThatNeverAnswersIsNotWaitedForTwice)
{
    QProcess owner;
    startWaylandClient(owner, QStringLiteral(DATA_CONTROL_OWNER), {QStringLiteral("silent")});
    // The owner's "ready" line is awaited before the clock starts, so that its start-up time is
    // not counted as part of the read.
    ASSERT_TRUE(waitFor([&] { return owner.canReadLine(); }, 10000)) << owner.readAllStandardError().constData();
    ASSERT_EQ(owner.readLine(), "ready\n");

    QElapsedTimer t;
    t.start();
    EXPECT_THROW(service().ClipboardGetText(), PlatformError);
    EXPECT_LT(t.elapsed(), 10000); // only catches a read that hangs
    t.restart();
    // The query throws as well: after a stalled read the service reports the failure instead of
    // answering that there is no text.
    EXPECT_THROW(service().ClipboardHasFormat(kText), PlatformError);
    // The bound lies below the 1000 given to Limits in SetUp, so a second wait of that many
    // milliseconds would exceed it.
    EXPECT_LT(t.elapsed(), 900) << "the stalled owner was asked again";

    ASSERT_TRUE(tool_.offer("fresh", kUtf8));
    EXPECT_EQ(service().ClipboardGetText(), QStringLiteral("fresh"));
    // Closing its input asks the owner to end; kill is for one that does not, and the last wait
    // then collects it.
    owner.closeWriteChannel();
    if (!owner.waitForFinished(5000))
        owner.kill();
    owner.waitForFinished(2000);
}

// What the program set stays readable after it has ended, until another program copies.
TEST_F(WaylandClipboardSourceTest, OurTextOutlivesTheProgramThroughTheKeeper)
{
    const QString text = QStringLiteral(u"終了後も残る");
    // Starts at -1 so that a run that never reports an exit code cannot pass for success.
    int exitCode = -1;
    runWaylandClient(QStringLiteral(SERVICE_SET_AND_EXIT), {QStringLiteral(PASTREL_WL_KEEPER), text}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    // The setting program has ended by now, so only the keeper can answer this read and the next.
    EXPECT_EQ(QString::fromUtf8(tool_.read(kUtf8)), text);
    EXPECT_EQ(service().ClipboardGetText(), text);
    const QList<pid_t> keepers = runningKeepers();
    ASSERT_EQ(keepers.size(), 1);

    ASSERT_TRUE(tool_.offer("next", kUtf8));
    EXPECT_TRUE(waitFor([&] { return runningKeepers().isEmpty(); }, 5000)) << "the keeper did not end";
}

// Without its keeper the exit says so, and our data stays ours meanwhile.
TEST_F(WaylandClipboardSourceTest, AMissingKeeperIsAFailureWithItsName)
{
    // This local hides the fixture's service() for the rest of the body; the fixture's own service
    // stays idle here.
    WaylandClipboardService service(WaylandClipboard::Limits{}, QStringLiteral("/nonexistent/pastrel-wl-keeper"));
    service.ClipboardSetText(kSample);
    try {
        // Must throw; ADD_FAILURE only records the miss, and the checks after the try block run
        // either way.
        service.ClipboardOutliveExit();
        ADD_FAILURE() << "no failure";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral(u"終了後にクリップボードの内容を残せません。"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("/nonexistent/pastrel-wl-keeper"))) << e.text().toStdString();
    }
    EXPECT_EQ(service.source().ownership(), ClipboardSource::Ownership::Ours);
    EXPECT_EQ(QString::fromUtf8(tool_.read(kUtf8)), kSample);
}
