// Prints one text without a line break (99,000,000 characters unless told) through the
// progress window and the real printer surface, on the private CUPS server of
// scripts/cups.sh, and tells the longest time the window's event loop did not turn (a 5 ms
// timer's largest gap), how long a stop request took to bring up the question, and the
// process's peak memory.
// Usage: print_long_line [characters [font size [text to repeat]]] (CUPS_SERVER set by start_cups)
#include "core/AppState.h"
#include "platform/cups/QtPrinterSurface.h"
#include "platform/SoundPlayer.h"
#include "platform/Ui.h"
#include "print/frmPrint.h"
#include "platform/qt/QtWindowPlacement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {
// Peak resident memory of this process, in MB.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

class SilentSound : public SoundPlayer {
public:
    void play(const QString&, bool) override {}
};

// Answers the stop question No the first time (printing goes on) and notes when it came.
class TimingUi : public Ui {
public:
    QElapsedTimer* clock = nullptr;
    qint64 askedAt = -1;
    QStringList others;
    MsgResult message(const QString& text, MsgIcon, MsgButtons buttons) override
    {
        if (buttons == MsgButtons::YesNo) {
            if (askedAt < 0)
                askedAt = clock->elapsed();
            return MsgResult::No;
        }
        others << text;
        return MsgResult::Ok;
    }
    void setBusyPointer(bool) override {}
    WindowPlacement& placement() override { return placement_; }
    ClientPlacement placement_;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        std::fprintf(stderr, "no private CUPS server: source scripts/cups.sh; start_cups\n");
        return 2;
    }
    const qsizetype length = argc > 1 ? QByteArray(argv[1]).toLongLong() : 99'000'000;
    const QString unit = argc > 3 ? QString::fromUtf8(argv[3]) : QStringLiteral("Wxxxxxx");
    QString text = unit.repeated(length / unit.size() + 1);
    text.truncate(length);
    const double peakBefore = peakMb();

    AppState state;
    state.SoundSwitch = false;
    const int size = argc > 2 ? QByteArray(argv[2]).toInt() : 10;
    state.printFont = {QStringLiteral("IPAGothic"), int16_t(size), false, false, false, false, 0};
    QtPrinterSurface printer;
    SilentSound sound;
    TimingUi ui;
    QElapsedTimer clock;
    clock.start();
    ui.clock = &clock;

    frmPrint w(state, text, 1, printer, ui, sound);
    qint64 last = clock.elapsed(), longest = 0, stopAt = -1;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        // A stop request 150 ms after the start, while the long line is being printed: timed
        // from then, however late the window gets to it.
        if (stopAt < 0 && now > 150) {
            stopAt = 150;
            w.run().requestStop();
        }
    });
    beat.start();
    w.exec();
    const qint64 total = clock.elapsed();
    std::printf("characters: %lld\n", static_cast<long long>(length));
    std::printf("longest time the window did not answer: %lld ms\n", static_cast<long long>(longest));
    std::printf("stop request to the question: %lld ms\n",
                static_cast<long long>(ui.askedAt < 0 ? -1 : ui.askedAt - stopAt));
    std::printf("whole run: %lld ms\n", static_cast<long long>(total));
    std::printf("peak memory: %.0f MB (text alone: %.0f MB)\n", peakMb(), peakBefore);
    for (const QString& m : ui.others)
        std::printf("message: %s\n", qPrintable(m));
    return 0;
}
