// The program's start and exit with a large settings file: for each size, a Pastrel.ini of
// that many megabytes of short lines the program does not know (in its own section Settei, so
// every line is looked at as a key) is put in place; the time from starting the process until
// its main window is mapped, its peak resident memory, the time from the close request
// (SIGTERM) until the process has ended, and whether the unknown lines came through byte for
// byte (the exit adds its keys after them).
//
// Usage: settings_file_bench PROGRAM_DIR [MEGABYTES...]   (100 and 200 unless told; run.sh
// beside this file with PASTREL_BENCH=settings brings the servers)
#include "../support/WindowStart.h"

#include <csignal>
#include <sys/wait.h>

using namespace windowstart;

namespace {
QByteArray largeSettings(int megabytes)
{
    QByteArray text = "[Settei]\nTitleLogo=1\n";
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i) {
        text += 'u';
        text += QByteArray::number(i);
        text += "=1\n";
    }
    return text;
}

long peakResidentKb(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR [MEGABYTES...]\n", argv[0]);
        return 2;
    }
    const QString built = QString::fromLocal8Bit(argv[1]);
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {100, 200};

    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "no X server (DISPLAY)\n");
        return 1;
    }
    PrivateHome home;
    if (!home.install(built, {"pastrel", "pastrel-sound.so", "pastrel-print.so", "tabctl32.ocx", "media/chord.wav",
                              "media/tada.wav"}))
        return 1;

    std::printf("settings file of short unknown lines: start to main window mapped, peak resident, exit\n");
    for (const int mb : sizes) {
        const QByteArray before = largeSettings(mb);
        putText(home.settingsFile(), before);
        display.drain();
        const Clock::time_point t0 = Clock::now();
        const pid_t pid = home.spawn(QStringLiteral("pastrel"));
        if (!pid)
            return 1;
        const std::optional<Display::Mapped> mapped = display.waitForMap(pid, 600000);
        if (!mapped) {
            std::fprintf(stderr, "%d MB: no window within 600 s\n", mb);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        const double startS = std::chrono::duration<double>(mapped->at - t0).count();
        usleep(1000 * 1000); // the start-up work after the window is mapped
        const long peakKb = peakResidentKb(pid);
        const Clock::time_point t1 = Clock::now();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        const double exitS = std::chrono::duration<double>(Clock::now() - t1).count();

        QFile f(home.settingsFile());
        const bool kept = f.open(QIODevice::ReadOnly) && f.readAll().startsWith(before);
        std::printf("  %4d MB: window after %7.2f s, peak resident %7.1f MB, exit %6.2f s, unknown lines %s\n", mb,
                    startS, double(peakKb) / 1024.0, exitS, kept ? "kept" : "CHANGED");
        std::fflush(stdout);
    }
    return 0;
}
