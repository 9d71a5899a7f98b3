// Whole-process start with the start sound set, against the same start with no sound: the time
// from starting the program until its main window is mapped, over several runs taken in turns,
// as medians and their ratio. The sound is requested right after the window is shown and is
// played on a thread of its own, so it must not hold the window back.
//
// Usage: startsound_bench PROGRAM_DIR [RUNS]   (21 runs unless told; run.sh beside this file brings an X server and
// a sound server of its own)
#include <xcb/xcb.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    return QFile::copy(from, to);
}

void putText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

class Display {
public:
    Display() : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        pid_ = intern("_NET_WM_PID");
        xcb_flush(c_);
    }
    ~Display() { xcb_disconnect(c_); }
    bool ok() const { return !xcb_connection_has_error(c_) && root_ != 0; }

    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_))
            free(e);
    }

    // Waits for a window of the process to be mapped; false after timeoutMs.
    bool waitForMap(pid_t pid, int timeoutMs)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        while (Clock::now() < until) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t w = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(e)->window : 0;
                free(e);
                if (mapped && pidOf(w) == pid)
                    return true;
            }
            poll(&p, 1, 5);
        }
        return false;
    }

private:
    xcb_atom_t intern(const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    pid_t pidOf(xcb_window_t w)
    {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (r && xcb_get_property_value_length(r) == 4)
            pid = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(r)));
        free(r);
        return pid;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t pid_ = 0;
};

// The value below which a share q of the runs lie (0.5: the median).
double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}
} // namespace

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
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("app"));
    for (const char* f : {"pastrel", "tabctl32.ocx", "media/chord.wav", "media/tada.wav"})
        if (!copyFile(built + u'/' + QLatin1String(f), app + u'/' + QLatin1String(f))) {
            std::fprintf(stderr, "missing %s in %s\n", f, argv[1]);
            return 1;
        }
    QFile::setPermissions(app + QStringLiteral("/pastrel"), QFile::ExeOwner | QFile::ReadOwner);
    const QString run = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    const std::string program = (app + QStringLiteral("/pastrel")).toStdString();
    const std::string config = "XDG_CONFIG_HOME=" + dir.filePath(QStringLiteral("config")).toStdString();
    const std::string data = "XDG_DATA_HOME=" + dir.filePath(QStringLiteral("data")).toStdString();
    const std::string runtime = "XDG_RUNTIME_DIR=" + run.toStdString();
    const QString ini = dir.filePath(QStringLiteral("config/Pastrel/Pastrel.ini"));

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string(*e).starts_with("XDG_") && !std::string(*e).starts_with("QT_QPA_PLATFORM="))
            env.emplace_back(*e);
    env.insert(env.end(), {config, data, runtime, "QT_QPA_PLATFORM=xcb"});
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    // One start: the time until the main window is mapped, in ms, or a negative value.
    auto start = [&](bool sound) {
        putText(ini, sound ? "[Settei]\nTitleLogo=1\n[Sounds]\nProgStart=media/chord.wav\n"
                           : "[Settei]\nTitleLogo=1\n[Sounds]\nProgStart=not\n");
        display.drain();
        char* args[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid;
        const Clock::time_point t0 = Clock::now();
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, envp.data()) != 0)
            return -1.0;
        const bool mapped = display.waitForMap(pid, 20000);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // Let the start (and its sound) run before closing, as a user would.
        usleep(400'000);
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        return mapped ? ms : -1.0;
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
