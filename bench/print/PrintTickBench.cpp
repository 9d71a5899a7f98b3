// One print tick at the start and at the end of a 20 MB text of 80-character lines: the tick
// searches from PrintPos and copies only its line, so both cost the same. Baseline: the bare
// copy of one such line.
#include "platform/PrinterSurface.h"
#include "print/PrintRun.h"

#include <benchmark/benchmark.h>

namespace {
class NullPrinter : public PrinterSurface {
public:
    qsizetype chars = 0;
    void setFont(const FontFields&) override {}
    void printLine(const QString& line) override { chars += line.size(); }
    qsizetype lineCapacity() override { return 4096; }
    void endDoc() override {}
};

class NullHost : public PrintHost {
public:
    QString shown;
    void setCaption(const QString&) override {}
    QString percentShown() const override { return shown; }
    void showPercent(int, const QString& t) override { shown = t; }
    bool confirmStop() override { return false; }
    void finished() override {}
    void closeWindow() override {}
    void reportFailure(const QString&) override {}
};

const QString& text()
{
    static const QString t = [] {
        const QString line = QString(80, u'あ') + QStringLiteral("\r\n");
        QString s;
        const qsizetype lines = 20 * 1024 * 1024 / (line.size() * 2); // 20 MB of UTF-16
        s.reserve(lines * line.size());
        for (qsizetype i = 0; i < lines; ++i)
            s += line;
        return s;
    }();
    return t;
}

void tickFrom(benchmark::State& state, int64_t printPos)
{
    NullPrinter printer;
    NullHost host;
    PrintRun run(text(), 1, printer, host);
    for (auto _ : state) {
        run.PrintPos = printPos;
        run.tick();
        benchmark::DoNotOptimize(run.PrintPos);
    }
    state.counters["chars"] = double(printer.chars) / double(state.iterations());
}

void BM_TickAtStart(benchmark::State& state) { tickFrom(state, -1); }
// PrintPos at the CR LF before the last line.
void BM_TickAtEnd(benchmark::State& state) { tickFrom(state, text().size() - 83); }

void BM_BaselineLineCopy(benchmark::State& state)
{
    const QString& t = text();
    for (auto _ : state) {
        QString line = t.mid(t.size() - 82, 80);
        benchmark::DoNotOptimize(line);
    }
    state.counters["chars"] = 80;
}
} // namespace

BENCHMARK(BM_BaselineLineCopy);
BENCHMARK(BM_TickAtStart);
BENCHMARK(BM_TickAtEnd);
BENCHMARK_MAIN();
