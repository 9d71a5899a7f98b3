// Saving and loading all 27 memories full (texts of 4 MB, bitmaps of 2000 x 2000, metafiles of
// 1 MB) against a plain copy of the same bytes to and from the same folder.
// run.sh beside this file prints the ratios.
#include "FakeClipboard.h"
#include "MemoryFixtures.h"
#include "PrintingUi.h"
#include "core/SkipReport.h"
#include "memory/MemoryFiles.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Setup {
    QTemporaryDir memoryDir;
    QTemporaryDir copyDir;
    MemoryBank bank = fixtures::fullBank(4 * 1024 * 1024, 2000, 100000);
    QList<QPair<QString, QByteArray>> files; // what SaveMemoryFiles writes, for the baselines

    Setup()
    {
        FakeClipboard clip;
        PrintingUi ui(nullptr);
        SkipReport report(ui);
        SaveMemoryFiles(memoryDir.path(), false, clip, bank, report);
        for (const QString& name : QDir(memoryDir.path()).entryList(QDir::Files)) {
            QFile f(memoryDir.filePath(name));
            f.open(QIODevice::ReadOnly);
            files.append({name, f.readAll()});
        }
    }
    static Setup& get()
    {
        static Setup s;
        return s;
    }
    qint64 totalBytes() const
    {
        qint64 n = 0;
        for (const auto& f : files)
            n += f.second.size();
        return n;
    }
};

void BM_SaveMemoryFiles(benchmark::State& state)
{
    Setup& s = Setup::get();
    FakeClipboard clip;
    PrintingUi ui(nullptr);
    for (auto _ : state) {
        SkipReport report(ui);
        SaveMemoryFiles(s.memoryDir.path(), false, clip, s.bank, report);
        if (report.hasPending())
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * s.totalBytes());
}

// Baseline: the same bytes written over the same names with plain writes.
void BM_SaveBaselinePlainCopy(benchmark::State& state)
{
    Setup& s = Setup::get();
    for (auto _ : state) {
        for (const auto& [name, bytes] : s.files) {
            QFile f(s.copyDir.filePath(name));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
        }
    }
    state.SetBytesProcessed(state.iterations() * s.totalBytes());
}

// The same with each file flushed to disk, as the atomic writer does before it renames.
void BM_SaveBaselineCopyWithSync(benchmark::State& state)
{
    Setup& s = Setup::get();
    for (auto _ : state) {
        for (const auto& [name, bytes] : s.files) {
            QFile f(s.copyDir.filePath(name));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
            f.flush();
            ::fdatasync(f.handle());
        }
    }
    state.SetBytesProcessed(state.iterations() * s.totalBytes());
}

void BM_LoadMemoryFiles(benchmark::State& state)
{
    Setup& s = Setup::get();
    FakeClipboard clip;
    PrintingUi ui(nullptr);
    for (auto _ : state) {
        MemoryBank bank;
        SkipReport report(ui);
        LoadMemoryFiles(s.memoryDir.path(), false, clip, bank, report);
        if (report.hasPending() || bank.bitmap(9).isEmpty())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(bank);
    }
    state.SetBytesProcessed(state.iterations() * s.totalBytes());
}

// Baseline: reading the same files' bytes.
void BM_LoadBaselinePlainRead(benchmark::State& state)
{
    Setup& s = Setup::get();
    for (auto _ : state) {
        qint64 n = 0;
        for (const auto& f : s.files) {
            QFile in(s.memoryDir.filePath(f.first));
            in.open(QIODevice::ReadOnly);
            n += in.readAll().size();
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * s.totalBytes());
}
} // namespace

BENCHMARK(BM_SaveBaselinePlainCopy)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SaveBaselineCopyWithSync)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SaveMemoryFiles)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoadBaselinePlainRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoadMemoryFiles)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
