// Whole-process start of the program against a bare Qt Widgets window with one menu: the time
// from starting each process until its window is mapped, and its resident memory once the
// start has settled, over several rounds taken in turns, as medians and their ratios. The
// program starts with its main window as the first window (TitleLogo set) and, as a second
// case, with the title window it shows by default. A second baseline, the bare window in the
// program's Japanese UI font, shows what of the difference is the font's; the resident memory
// is also split by where it lies (font files, the program's own files, libraries, heap).
//
// Usage: startup_bench PROGRAM_DIR [ROUNDS]   (15 rounds unless told; run.sh beside this file
// brings an X server with a window manager and a sound server of its own)
#include "../support/WindowStart.h"

#include <csignal>
#include <sys/wait.h>

using namespace windowstart;

namespace {
// Resident memory is read this long after the main window is mapped: the title window has
// closed by then and the start-up work is done.
constexpr int kSettleMs = 1500;

enum Case { kBare, kBareJapanese, kMain, kTitle, kCases };
const char* const kNames[kCases] = {"bare Qt window", "  in the Japanese UI font", "main window first (TitleLogo=1)",
                                    "title window first (default)"};
bool isBare(Case c) { return c == kBare || c == kBareJapanese; }

struct Run {
    double mainMs = -1;  // to the main (or bare) window mapped
    double titleMs = -1; // to the title window mapped, in the title case
    double mainCpuMs = -1; // the main thread's time on a CPU until the main window was mapped
    double residentMb = -1;
    ResidentParts parts;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString built = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 15;

    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "no X server (DISPLAY)\n");
        return 1;
    }
    // A program folder as the build lays it out, and private settings, data and cache.
    PrivateHome home;
    if (!home.install(built, {"pastrel", "pastrel-sound.so", "pastrel-print.so", "startup_bare", "tabctl32.ocx", "media/chord.wav", "media/tada.wav",
                              "PT32.HLP", "PT32.qch", "pastrel-help"}))
        return 1;

    auto start = [&](Case c) -> std::optional<Run> {
        if (!isBare(c))
            putText(home.settingsFile(), c == kMain ? "[Settei]\nTitleLogo=1\n" : "[Settei]\nTitleLogo=0\n");
        display.drain();
        const Clock::time_point t0 = Clock::now();
        const pid_t pid = isBare(c) ? home.spawn(QStringLiteral("startup_bare"), c == kBareJapanese
                                                                                   ? std::vector<std::string>{"--japanese"}
                                                                                   : std::vector<std::string>{})
                                    : home.spawn(QStringLiteral("pastrel"));
        if (!pid)
            return std::nullopt;
        const auto ms = [&](const Display::Mapped& m) { return std::chrono::duration<double, std::milli>(m.at - t0).count(); };
        Run run;
        // In the title case both windows, in whichever order they come.
        for (int n = c == kTitle ? 2 : 1; n > 0; --n) {
            const std::optional<Display::Mapped> m = display.waitForMap(pid, 20000);
            if (!m)
                break;
            (m->splash ? run.titleMs : run.mainMs) = ms(*m);
            if (!m->splash)
                run.mainCpuMs = mainThreadCpuMs(pid);
        }
        usleep(kSettleMs * 1000);
        run.residentMb = double(residentKb(pid)) / 1024.0;
        run.parts = residentParts(pid, home.appDir());
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (run.mainMs < 0 || (c == kTitle && run.titleMs < 0) || run.residentMb < 0 || !run.parts.ok)
            return std::nullopt;
        return run;
    };

    for (int c = 0; c < kCases; ++c) // warms the caches for all
        start(Case(c));
    std::vector<double> mainMs[kCases], titleMs, residentMb[kCases], mainCpuMs[kCases];
    std::vector<double> partMb[kCases][ResidentParts::kParts], withoutFontsMb[kCases];
    for (int i = 0; i < rounds; ++i) {
        // In turns, the order rotated each round, so a drift of the machine falls on all.
        for (int k = 0; k < kCases; ++k) {
            const Case c = Case((i + k) % kCases);
            const std::optional<Run> r = start(c);
            if (!r) {
                std::fprintf(stderr, "%s: a window was not mapped\n", kNames[c]);
                return 1;
            }
            mainMs[c].push_back(r->mainMs);
            mainCpuMs[c].push_back(r->mainCpuMs);
            residentMb[c].push_back(r->residentMb);
            for (int p = 0; p < ResidentParts::kParts; ++p)
                partMb[c][p].push_back(double(r->parts.kb[p]) / 1024.0);
            withoutFontsMb[c].push_back(r->residentMb - double(r->parts.kb[ResidentParts::kFonts]) / 1024.0);
            if (c == kTitle)
                titleMs.push_back(r->titleMs);
        }
    }

    const double bareMs = quantile(mainMs[kBare], 0.5), bareMb = quantile(residentMb[kBare], 0.5);
    std::printf("start to window mapped, %d rounds: median (quartiles), ratio to the bare window\n", rounds);
    for (int c = 0; c < kCases; ++c) {
        const double m = quantile(mainMs[c], 0.5);
        std::printf("  %-34s %7.1f ms  (%.1f .. %.1f)  %6.3f%s\n", kNames[c], m, quantile(mainMs[c], 0.25),
                    quantile(mainMs[c], 0.75), m / bareMs, c == kMain ? "  (target <= 1.2)" : "");
    }
    const double t = quantile(titleMs, 0.5);
    std::printf("  %-34s %7.1f ms  (%.1f .. %.1f)  %6.3f\n", "  its title window", t, quantile(titleMs, 0.25),
                quantile(titleMs, 0.75), t / bareMs);
    std::printf("  main window first against the bare window in the Japanese UI font: %.3f\n",
                quantile(mainMs[kMain], 0.5) / quantile(mainMs[kBareJapanese], 0.5));
    // The same start on the CPU: the wall clock above also holds whatever else the machine did.
    const double bareCpu = quantile(mainCpuMs[kBare], 0.5);
    std::printf("main thread on a CPU until the window is mapped: median (quartiles), ratio\n");
    for (int c = 0; c < kCases; ++c) {
        const double m = quantile(mainCpuMs[c], 0.5);
        std::printf("  %-34s %7.1f ms  (%.1f .. %.1f)  %6.3f\n", kNames[c], m, quantile(mainCpuMs[c], 0.25),
                    quantile(mainCpuMs[c], 0.75), m / bareCpu);
    }
    std::printf("resident memory %d ms after the window is mapped: median (quartiles), ratio\n", kSettleMs);
    for (int c = 0; c < kCases; ++c) {
        const double m = quantile(residentMb[c], 0.5);
        std::printf("  %-34s %7.1f MB  (%.1f .. %.1f)  %6.3f%s\n", kNames[c], m, quantile(residentMb[c], 0.25),
                    quantile(residentMb[c], 0.75), m / bareMb, c == kMain ? "  (target <= 1.1)" : "");
    }
    std::printf("  main window first against the bare window in the Japanese UI font: %.3f\n",
                quantile(residentMb[kMain], 0.5) / quantile(residentMb[kBareJapanese], 0.5));
    // Where it lies: the program must draw in two Japanese faces, the bare window in one
    // Latin face, and each face's file counts with every page of it that was touched.
    std::printf("  where it lies, medians in MB:%*s", 8, "");
    for (const char* n : {"bare", "Japanese", "main", "title"})
        std::printf("%9s", n);
    std::printf("\n");
    for (int p = 0; p < ResidentParts::kParts; ++p) {
        std::printf("    %-34s", kResidentPartNames[p]);
        for (int c = 0; c < kCases; ++c)
            std::printf("%9.1f", quantile(partMb[c][p], 0.5));
        std::printf("\n");
    }
    std::printf("  not counting the font files, main window first against the bare window: %.3f\n",
                quantile(withoutFontsMb[kMain], 0.5) / quantile(withoutFontsMb[kBare], 0.5));
    return 0;
}
