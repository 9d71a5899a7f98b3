// Loading and saving go through the thread pool: what the user sees must be what reading and
// writing the files one after another shows, whatever the threads do.
#include "memory/MemoryFiles.h"

#include "FakeClipboard.h"
#include "MemoryFixtures.h"
#include "RecordingUi.h"
#include "TestFiles.h"
#include "core/MemoryBank.h"
#include "core/SkipReport.h"
#include "platform/FileSystem.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {
// Several pool threads even on a machine of two cores, as long as the test runs.
class PoolOf {
public:
    explicit PoolOf(int threads) : former_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~PoolOf() { QThreadPool::globalInstance()->setMaxThreadCount(former_); }

private:
    int former_;
};

MemoryBank fullBank()
{
    MemoryBank bank;
    for (int n = 1; n <= MemoryBank::kCount; ++n) {
        bank.setText(n, fixtures::text(20000 + n * 999, n));
        bank.setBitmap(n, fixtures::bitmap(61 + n, 40, n));
        bank.setMetafile(n, fixtures::wmf(200 + n, n));
    }
    return bank;
}

void expectLoaded(const MemoryBank& back, const MemoryBank& saved, ClipFormat f, int n, const QString& dir)
{
    SCOPED_TRACE(MemoryFileName(f, n).toStdString());
    if (f == kText)
        EXPECT_EQ(back.text(n), saved.text(n));
    else if (f == kBitmap)
        EXPECT_EQ(back.bitmap(n).image().convertToFormat(QImage::Format_RGB32), saved.bitmap(n).image());
    else
        EXPECT_EQ(back.metafile(n).metafile().bytes(), saved.metafile(n).metafile().bytes());
    // The stamp that keeps an unchanged memory's file as it is.
    EXPECT_TRUE(back.loadedFrom(f, n).has_value());
    EXPECT_EQ(back.loadedFrom(f, n), FileSystem::stampOf(QDir(dir).filePath(MemoryFileName(f, n))));
}
} // namespace

// Damaged files of every kind among good ones: each leaves only its own memory (or clipboard
// format) empty, the rest loads, and the one message is the last failure in the order of the
// steps, every time.
TEST(MemoryFilesSideBySide, DamagedFilesAmongGoodOnesGiveOneMessageAndTheRestLoad)
{
    const PoolOf pool(8);
    QTemporaryDir dir;
    const MemoryBank saved = fullBank();
    {
        FakeClipboard clip;
        clip.text = QStringLiteral("clipboard text");
        clip.bitmap = fixtures::bitmap(30, 20, 9);
        clip.metafile = fixtures::wmf(30, 9);
        RecordingUi ui;
        SkipReport report(ui);
        SaveMemoryFiles(dir.path(), true, clip, saved, report);
        ASSERT_FALSE(report.hasPending());
    }
    const auto file = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    putBytes(file("ptbmp0.bmp"), bytesOf(file("ptbmp0.bmp")).left(100));
    putBytes(file("ptbmp3.bmp"), bytesOf(file("ptbmp3.bmp")).left(54));
    putBytes(file("ptbmp8.bmp"), "BM not a bitmap at all, but long enough to have a header");
    putBytes(file("ptwmf4.wmf"), "not a metafile");
    putBytes(file("ptwmf7.wmf"), bytesOf(file("ptwmf7.wmf")).left(40));
    const QList<QPair<ClipFormat, int>> damaged{{kBitmap, 3}, {kBitmap, 8}, {kMetafile, 4}, {kMetafile, 7}};

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        FakeClipboard clip;
        clip.text = QStringLiteral("before");
        clip.bitmap = fixtures::bitmap(5, 5);
        RecordingUi ui;
        SkipReport report(ui);
        MemoryBank back;
        LoadMemoryFiles(dir.path(), true, clip, back, report);
        report.report();

        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].text.contains(file("ptwmf7.wmf"))) << ui.messages[0].text.toStdString();
        EXPECT_EQ(clip.text, QStringLiteral("clipboard text"));
        EXPECT_TRUE(clip.bitmap.isEmpty()) << "the clipboard was not cleared first";
        EXPECT_EQ(clip.metafile.metafile().bytes(), fixtures::wmfBytes(30, 9));
        for (ClipFormat f : {kText, kBitmap, kMetafile}) {
            for (int n = 1; n <= MemoryBank::kCount; ++n) {
                if (damaged.contains({f, n})) {
                    EXPECT_TRUE(back.isEmpty(f, n)) << MemoryFileName(f, n).toStdString();
                    EXPECT_FALSE(back.loadedFrom(f, n).has_value());
                } else {
                    expectLoaded(back, saved, f, n, dir.path());
                }
            }
        }
        if (HasFailure())
            break;
    }
}

// With every pool thread taken by other work, loading and saving still finish: the calling
// thread does the work that no pool thread has begun.
TEST(MemoryFilesSideBySide, LoadAndSaveFinishWhileThePoolIsBusy)
{
    const PoolOf pool(2);
    QTemporaryDir dir;
    const MemoryBank saved = fullBank();
    QSemaphore release;
    QSemaphore started;
    for (int i = 0; i < 2; ++i)
        QThreadPool::globalInstance()->start([&] {
            started.release();
            release.acquire();
        });
    started.acquire(2);

    auto run = std::async(std::launch::async, [&] {
        FakeClipboard clip;
        RecordingUi ui;
        SkipReport report(ui);
        SaveMemoryFiles(dir.path(), false, clip, saved, report);
        MemoryBank back;
        LoadMemoryFiles(dir.path(), false, clip, back, report);
        return std::make_pair(report.hasPending(), back);
    });
    const bool finished = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    release.release(2);
    ASSERT_TRUE(finished) << "waited for the pool";
    const auto [failed, back] = run.get();
    EXPECT_FALSE(failed);
    for (ClipFormat f : {kText, kBitmap, kMetafile})
        for (int n = 1; n <= MemoryBank::kCount; ++n)
            expectLoaded(back, saved, f, n, dir.path());
}
