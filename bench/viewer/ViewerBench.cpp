// ShowItem and UpdateCaretPosition on a 20 MB text, each against its baseline in the same run:
// the bare widget call that sets the text, and a plain memchr-style scan of the same bytes.
#include "FakeClipboard.h"
#include "RecordingUi.h"

#include "core/AppState.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"

#include <QApplication>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {
// Times showing a large text in the viewer and updating the caret position at its end, and beside
// each the plain work it is compared with. The benchmarks share one text, built on first use and
// kept, while those that need widgets each build their own Fixture. A line is 50 UTF-16 units or
// 100 bytes, so the text comes to exactly 200,000 lines and 20,000,000 bytes, which is just what
// was reserved.
QString bigText()
{
    static const QString text = [] {
        const QString line = QStringLiteral(u"クリップボードの内容 0123456789 abcdefghijklmnopqrstuvwxyz\r\n");
        QString t;
        t.reserve(20'000'000 / 2);
        while (t.size() * 2 < 20'000'000)
            t += line;
        return t;
    }();
    return text;
}

// The member order matters: picture3 must exist before the two widgets made on it, and viewer
// comes last because it is built from the others. The viewer already exists when the constructor
// body puts in the text.
struct Fixture {
    AppState state;
    FakeClipboard clipboard;
    RecordingUi ui;
    PicturePane picture3;
    QLabel label5;
    TextPane* pane = new TextPane(&picture3);
    ImageBox* image = new ImageBox(&picture3);
    MemoryViewer viewer{state, clipboard, ui, ViewWidgets{pane, image, &picture3, &label5}};
    Fixture()
    {
        state.bank.setText(1, bigText());
        state.options.Cyaret = 1;
        picture3.resize(800, 600);
        pane->resize(800, 600);
    }
};

void BM_ShowItem_20MB(benchmark::State& st)
{
    Fixture f;
    for (auto _ : st) {
        f.viewer.ShowItem(3);
        f.viewer.ShowItem(15); // no change of text, so the next round sets it again
    }
    st.SetBytesProcessed(st.iterations() * bigText().size() * 2);
}
BENCHMARK(BM_ShowItem_20MB)->Unit(benchmark::kMillisecond);

void BM_Baseline_TextPaneSetText_20MB(benchmark::State& st)
{
    Fixture f;
    const QString text = bigText();
    for (auto _ : st)
        f.pane->setText(text);
    st.SetBytesProcessed(st.iterations() * text.size() * 2);
}
BENCHMARK(BM_Baseline_TextPaneSetText_20MB)->Unit(benchmark::kMillisecond);

void BM_UpdateCaretPosition_End_20MB(benchmark::State& st)
{
    Fixture f;
    f.viewer.ShowItem(3);
    f.pane->setCursorPosition(bigText().size());
    for (auto _ : st)
        f.viewer.UpdateCaretPosition();
    benchmark::DoNotOptimize(f.label5.text());
}
BENCHMARK(BM_UpdateCaretPosition_End_20MB)->Unit(benchmark::kMillisecond);

void BM_Baseline_MemchrScan_20MB(benchmark::State& st)
{
    const QByteArray bytes = bigText().toUtf8();
    for (auto _ : st) {
        size_t rows = 0;
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        // The test p + 1 < end keeps p[1] inside the buffer. For a, CR, LF, b the first hit is at
        // 1 and counts a row, the search goes on from 2 and finds nothing, and the null ends the
        // loop.
        while ((p = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)))) && p + 1 < end) {
            if (p[1] == '\n')
                ++rows;
            ++p;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_Baseline_MemchrScan_20MB)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
