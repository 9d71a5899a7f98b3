// What the whole-process start benchmarks share: a program folder of its own with private
// settings, a process started in it, the moment one of its windows is mapped on the X
// server (with or without a window manager), and medians of runs taken in turns.
#pragma once

#include "XConnection.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace windowstart {
using Clock = std::chrono::steady_clock;

inline bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    return QFile::copy(from, to);
}

inline void putText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

// The value below which a share q of the runs lie (0.5: the median).
inline double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// A temporary home: program folder, settings, data, cache and runtime folders of its own,
// and the environment a program started there gets.
class PrivateHome {
public:
    PrivateHome()
    {
        for (const char* d : {"app", "home", "config", "data", "cache", "run"})
            QDir().mkpath(dir_.filePath(QLatin1String(d)));
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                              QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        for (char** e = environ; *e; ++e) {
            const std::string s(*e);
            if (!s.starts_with("XDG_") && !s.starts_with("QT_QPA_PLATFORM=") && !s.starts_with("HOME="))
                env_.push_back(s);
        }
        const auto at = [&](const char* d) { return dir_.filePath(QLatin1String(d)).toStdString(); };
        env_.insert(env_.end(), {"HOME=" + at("home"), "XDG_CONFIG_HOME=" + at("config"), "XDG_DATA_HOME=" + at("data"),
                                 "XDG_CACHE_HOME=" + at("cache"), "XDG_RUNTIME_DIR=" + at("run"),
                                 "QT_QPA_PLATFORM=xcb"});
    }

    QString appDir() const { return dir_.filePath(QStringLiteral("app")); }
    QString settingsFile() const { return dir_.filePath(QStringLiteral("config/Pastrel/Pastrel.ini")); }

    // Copies the named files of a built program folder into the program folder; false (with
    // a message) when one is missing.
    bool install(const QString& built, std::initializer_list<const char*> files) const
    {
        for (const char* f : files) {
            const QString to = appDir() + u'/' + QLatin1String(f);
            if (!copyFile(built + u'/' + QLatin1String(f), to)) {
                std::fprintf(stderr, "missing %s in %s\n", f, qPrintable(built));
                return false;
            }
            QFile::setPermissions(to, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        }
        return true;
    }

    // Starts a program of the program folder; 0 when it cannot start.
    pid_t spawn(const QString& name, std::vector<std::string> arguments = {}) const
    {
        const std::string program = (appDir() + u'/' + name).toStdString();
        std::vector<std::string> env = env_;
        std::vector<char*> envp;
        for (std::string& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<char*> args{const_cast<char*>(program.c_str())};
        for (std::string& a : arguments)
            args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = 0;
        return posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), envp.data()) == 0 ? pid : 0;
    }

private:
    QTemporaryDir dir_;
    std::vector<std::string> env_;
};

// Watches the X server for windows being mapped. Without a window manager a program's
// window is mapped as a child of the root; with one it is reparented into a frame first, so
// each new top-level window is also watched on its own.
class Display {
public:
    Display()
    {
        if (!x_.ok())
            return;
        pid_ = x_.intern("_NET_WM_PID");
        type_ = x_.intern("_NET_WM_WINDOW_TYPE");
        splash_ = x_.intern("_NET_WM_WINDOW_TYPE_SPLASH");
    }

    bool ok() const { return x_.ok(); }

    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_))
            free(e);
    }

    struct Mapped {
        Clock::time_point at;
        bool splash; // a title window rather than a main window
    };

    // Waits for a window of the process to be mapped; nothing after timeoutMs.
    std::optional<Mapped> waitForMap(pid_t pid, int timeoutMs)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        while (Clock::now() < until) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const Clock::time_point now = Clock::now();
                xcb_window_t mapped = 0;
                switch (e->response_type & 0x7F) {
                case XCB_CREATE_NOTIFY: {
                    const auto* c = reinterpret_cast<xcb_create_notify_event_t*>(e);
                    if (c->parent == root_ && !c->override_redirect && watch(c->window))
                        mapped = c->window; // mapped before the watch took hold
                    break;
                }
                case XCB_MAP_NOTIFY: mapped = reinterpret_cast<xcb_map_notify_event_t*>(e)->window; break;
                }
                free(e);
                if (mapped && pidOf(mapped) == pid)
                    return Mapped{now, isSplash(mapped)};
            }
            poll(&p, 1, 5);
        }
        return std::nullopt;
    }

private:
    // Selects the window's own map events; true when it is already mapped.
    bool watch(xcb_window_t w)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
        xcb_get_window_attributes_reply_t* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool mapped = r && r->map_state != XCB_MAP_STATE_UNMAPPED;
        free(r);
        return mapped;
    }
    pid_t pidOf(xcb_window_t w) { return pid_t(x_.property32(w, pid_, XCB_ATOM_CARDINAL)); }
    bool isSplash(xcb_window_t w)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, type_, XCB_ATOM_ATOM, 0, 8), nullptr);
        bool splash = false;
        if (r) {
            const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            splash = std::find(types, types + xcb_get_property_value_length(r) / 4, splash_) != types + xcb_get_property_value_length(r) / 4;
        }
        free(r);
        return splash_ && splash;
    }

    XConnection x_;
    xcb_connection_t* const c_ = x_.get();
    const xcb_window_t root_ = x_.root();
    xcb_atom_t pid_ = 0;
    xcb_atom_t type_ = 0;
    xcb_atom_t splash_ = 0;
};

// Time the process's main thread has been on a CPU, in ms (the kernel's schedstat): far less
// disturbed than the wall clock by other work on a shared machine; -1 when unknown.
inline double mainThreadCpuMs(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 ns = f.readAll().split(' ').value(0).toLongLong(&ok);
    return ok ? double(ns) / 1e6 : -1;
}

// Resident memory of a running process in kB (VmRSS), or -1.
inline long residentKb(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Where a running process's resident memory lies (kB, from its smaps): the font files it has
// mapped, the files of its own program folder, the shared libraries, and its heap, stacks and
// other anonymous memory; what is left (locale data, caches, shared memory) is `other`.
struct ResidentParts {
    enum Part { kFonts, kOwnFiles, kLibraries, kAnonymous, kOther, kParts };
    long kb[kParts] = {};
    bool ok = false;
};
inline const char* const kResidentPartNames[ResidentParts::kParts] = {"font files", "own program files", "shared libraries",
                                                                      "heap, stacks, anonymous", "other"};

inline ResidentParts residentParts(pid_t pid, const QString& programDir)
{
    ResidentParts parts;
    QFile f(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return parts;
    const QByteArray own = QDir(programDir).canonicalPath().toLocal8Bit() + '/';
    ResidentParts::Part part = ResidentParts::kOther;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Rss:")) {
            parts.kb[part] += line.mid(4).trimmed().split(' ').first().toLong();
            continue;
        }
        // A mapping's first line: "start-end perms offset dev inode [path]".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields[0].contains('-') || fields[0].endsWith(':'))
            continue;
        const QByteArray path = fields.size() > 5 ? fields[5] : QByteArray();
        const QByteArray lower = path.toLower();
        if (path.isEmpty() || path.startsWith('['))
            part = path.startsWith("[vdso]") || path.startsWith("[vvar]") ? ResidentParts::kOther : ResidentParts::kAnonymous;
        else if (path.startsWith(own))
            part = ResidentParts::kOwnFiles;
        else if (lower.endsWith(".ttf") || lower.endsWith(".otf") || lower.endsWith(".ttc") || lower.endsWith(".pfb"))
            part = ResidentParts::kFonts;
        else if (path.contains(".so"))
            part = ResidentParts::kLibraries;
        else
            part = ResidentParts::kOther;
    }
    parts.ok = true;
    return parts;
}
} // namespace windowstart
