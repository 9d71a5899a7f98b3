// The text pane against QPlainTextEdit on the same 20 MB texts, in the same run.
#include "memory/TextPane.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times a TextPane and a QPlainTextEdit at the same jobs: taking a text, painting it and jumping
// to its end. Each widget benchmark picks its text through sample by the number in state.range(0)
// and shows a fresh 800 by 600 widget before its loop; scrolling is measured for the pane alone.
// BM_RawCopy gives the cost of merely copying the characters, for scale. The size counts UTF-16
// units, so each text takes about 40 MB in memory.
constexpr qsizetype kSize = 20'000'000;

// text 0: ordinary lines ending in CR LF; 1: the same characters as one line; 2: the lines
// ending in LF alone, as programs here write them.
const QString& sample(int kind)
{
    // Kept for the whole run, since the library may call a benchmark function several times to
    // settle its iteration count. An empty entry means not built yet, so each text is built once,
    // before a timed loop.
    static QString texts[3];
    QString& s = texts[kind];
    if (s.isEmpty()) {
        const QString end = kind == 0 ? QStringLiteral("\r\n") : kind == 1 ? QStringLiteral(" ") : QStringLiteral("\n");
        // The loop tests the size before it adds a line, so the text can run past kSize by less
        // than one line; a line is at most 67 units here, so the spare 200 avoids a reallocation.
        s.reserve(kSize + 200);
        for (int i = 0; s.size() < kSize; ++i) {
            s += QStringLiteral(u"line %1: the quick brown fox\tjumps over the lazy dog 日本語のテキスト").arg(i);
            s += end;
        }
    }
    return s;
}

template <class W>
std::unique_ptr<W> shown()
{
    auto w = std::make_unique<W>();
    w->resize(800, 600);
    w->show();
    // Handles the events of the show and resize now, so their work does not land in the first
    // timed round.
    QApplication::processEvents();
    return w;
}

void ctrlEnd(QWidget* w)
{
    // sendEvent delivers at once and straight to the widget, so no focus is needed and the event
    // may live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
}

void BM_RawCopy(benchmark::State& state)
{
    const QString& s = sample(state.range(0));
    std::vector<char16_t> dst(size_t(s.size()));
    for (auto _ : state) {
        std::memcpy(dst.data(), s.constData(), size_t(s.size()) * 2);
        // dst is never read, so without these two calls the compiler could drop the copy.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

void BM_TextPaneSetText(benchmark::State& state)
{
    const QString& s = sample(state.range(0));
    auto pane = shown<TextPane>();
    for (auto _ : state) {
        pane->setText(s);
        // Emptied off the clock, so that every timed call starts from an empty pane.
        state.PauseTiming();
        pane->setText(QString());
        state.ResumeTiming();
    }
}

void BM_PlainTextEditSetPlainText(benchmark::State& state)
{
    const QString& s = sample(state.range(0));
    auto edit = shown<QPlainTextEdit>();
    for (auto _ : state) {
        edit->setPlainText(s);
        state.PauseTiming();
        edit->clear();
        state.ResumeTiming();
    }
}

// setText and the first paint together: what a hover over a memory button costs.
void BM_TextPaneSetTextAndPaint(benchmark::State& state)
{
    const QString& s = sample(state.range(0));
    auto pane = shown<TextPane>();
    for (auto _ : state) {
        pane->setText(s);
        // repaint draws before it returns, where update would only queue the paint and leave it
        // out of the timing.
        pane->viewport()->repaint();
        state.PauseTiming();
        pane->setText(QString());
        state.ResumeTiming();
    }
}

void BM_PlainTextEditSetPlainTextAndPaint(benchmark::State& state)
{
    const QString& s = sample(state.range(0));
    auto edit = shown<QPlainTextEdit>();
    for (auto _ : state) {
        edit->setPlainText(s);
        edit->viewport()->repaint();
        state.PauseTiming();
        edit->clear();
        state.ResumeTiming();
    }
}

void BM_TextPanePaint(benchmark::State& state)
{
    auto pane = shown<TextPane>();
    pane->setText(sample(state.range(0)));
    pane->viewport()->repaint();
    for (auto _ : state)
        pane->viewport()->repaint();
}

void BM_PlainTextEditPaint(benchmark::State& state)
{
    auto edit = shown<QPlainTextEdit>();
    edit->setPlainText(sample(state.range(0)));
    edit->viewport()->repaint();
    for (auto _ : state)
        edit->viewport()->repaint();
}

// Ctrl+End right after setText (nothing measured yet) and the paint at the end.
void BM_TextPaneCtrlEndAndPaint(benchmark::State& state)
{
    const QString& s = sample(state.range(0));
    auto pane = shown<TextPane>();
    for (auto _ : state) {
        state.PauseTiming();
        pane->setText(s);
        state.ResumeTiming();
        ctrlEnd(pane.get());
        pane->viewport()->repaint();
    }
}

void BM_PlainTextEditCtrlEndAndPaint(benchmark::State& state)
{
    const QString& s = sample(state.range(0));
    auto edit = shown<QPlainTextEdit>();
    for (auto _ : state) {
        state.PauseTiming();
        edit->setPlainText(s);
        edit->viewport()->repaint();
        state.ResumeTiming();
        ctrlEnd(edit.get());
        edit->viewport()->repaint();
    }
}

// Scrolling down a page at a time through text not drawn before.
void BM_TextPaneScrollPage(benchmark::State& state)
{
    auto pane = shown<TextPane>();
    pane->setText(sample(state.range(0)));
    QScrollBar* v = pane->verticalScrollBar();
    QScrollBar* h = pane->horizontalScrollBar();
    for (auto _ : state) {
        // Text 1 is one long line, so it is paged sideways. A step that would reach the maximum
        // goes back to 0 instead: with maximum 100 and page step 30 the values run 30, 60, 90, 0.
        if (state.range(0) == 1)
            h->setValue(h->value() + h->pageStep() >= h->maximum() ? 0 : h->value() + h->pageStep());
        else
            v->setValue(v->value() + v->pageStep() >= v->maximum() ? 0 : v->value() + v->pageStep());
        pane->viewport()->repaint();
    }
}

void args(benchmark::internal::Benchmark* b)
{
    b->ArgName("text")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RawCopy)->Apply(args);
BENCHMARK(BM_TextPaneSetText)->Apply(args);
BENCHMARK(BM_PlainTextEditSetPlainText)->Apply(args)->Iterations(2);
BENCHMARK(BM_TextPaneSetTextAndPaint)->Apply(args);
BENCHMARK(BM_PlainTextEditSetPlainTextAndPaint)->Apply(args)->Iterations(2);
BENCHMARK(BM_TextPanePaint)->Apply(args);
BENCHMARK(BM_PlainTextEditPaint)->Apply(args)->Iterations(20);
BENCHMARK(BM_TextPaneCtrlEndAndPaint)->Apply(args);
BENCHMARK(BM_PlainTextEditCtrlEndAndPaint)->Apply(args)->Iterations(2);
BENCHMARK(BM_TextPaneScrollPage)->Apply(args);

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so this must come first; a platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
