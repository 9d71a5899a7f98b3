// Whole-process start with the start sound set, against the same start with no sound: the time
// from starting the program until its main window is mapped, over several runs taken in turns,
// as medians and their ratio. The sound is requested right after the window is shown and is
// played on a thread of its own, so it must not hold the window back.
//
// Usage: startsound_bench PROGRAM_DIR [RUNS]   (21 runs unless told; run.sh beside this file brings an X server and
// a sound server of its own)
#include "../support/WindowStart.h"

#include <csignal>
#include <sys/wait.h>

using namespace windowstart;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR [RUNS]\n", argv[0]);
        return 2;
    }
    const QString built = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(3, std::atoi(argv[2])) : 21;
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        std::fprintf(stderr, "note: no PULSE_SERVER; the sound goes to the desktop's server, if any\n");

    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "no X server (DISPLAY)\n");
        return 1;
    }

    // A program folder of our own with the default sounds, and private settings and data.
    PrivateHome home;
    if (!home.install(built, {"pastrel", "pastrel-sound.so", "tabctl32.ocx", "media/chord.wav", "media/tada.wav"}))
        return 1;

    // One start: the time until the main window is mapped, in ms, or a negative value.
    auto start = [&](bool sound) {
        putText(home.settingsFile(), sound ? "[Settei]\nTitleLogo=1\n[Sounds]\nProgStart=media/chord.wav\n"
                                           : "[Settei]\nTitleLogo=1\n[Sounds]\nProgStart=not\n");
        display.drain();
        const Clock::time_point t0 = Clock::now();
        const pid_t pid = home.spawn(QStringLiteral("pastrel"));
        if (!pid)
            return -1.0;
        const std::optional<Display::Mapped> mapped = display.waitForMap(pid, 20000);
        // Let the start (and its sound) run before closing, as a user would.
        usleep(400'000);
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        return mapped ? std::chrono::duration<double, std::milli>(mapped->at - t0).count() : -1.0;
    };

    start(false); // warms the caches for both
    start(true);
    std::vector<double> quiet, sounding;
    for (int i = 0; i < runs; ++i) {
        // In turns, the order swapped each round, so a drift of the machine falls on both.
        const bool soundFirst = i % 2;
        for (bool sound : {soundFirst, !soundFirst}) {
            const double ms = start(sound);
            if (ms < 0) {
                std::fprintf(stderr, "the main window was not mapped\n");
                return 1;
            }
            (sound ? sounding : quiet).push_back(ms);
        }
    }
    const double q = quantile(quiet, 0.5), s = quantile(sounding, 0.5);
    std::printf("start to main window mapped, %d runs each: median (quartiles)\n", runs);
    std::printf("  no start sound   %7.1f ms  (%.1f .. %.1f)\n", q, quantile(quiet, 0.25), quantile(quiet, 0.75));
    std::printf("  start sound set  %7.1f ms  (%.1f .. %.1f)\n", s, quantile(sounding, 0.25), quantile(sounding, 0.75));
    std::printf("  ratio of medians %7.3f  (target <= 1.05)\n", s / q);
    return 0;
}
