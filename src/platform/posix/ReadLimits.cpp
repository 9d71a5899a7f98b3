#include "platform/posix/ReadLimits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// A text is decoded into twice its bytes while they are still held: a read of this size
// peaks near 1.5 GiB, and the memory then holds 1 GiB.
constexpr qint64 kFixedCap = qint64(512) << 20;
// Below this the machine is short of memory anyway; a small text still goes through.
constexpr qint64 kLeastCap = qint64(1) << 20;

// The first number of a small system file (after the label when one is given); -1 if none.
qint64 numberIn(const std::string& path, const char* label = nullptr)
{
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return -1;
    char line[256];
    qint64 value = -1;
    while (std::fgets(line, sizeof line, f)) {
        const char* at = line;
        if (label) {
            if (std::strncmp(line, label, std::strlen(label)) != 0)
                continue;
            at += std::strlen(label);
        }
        char* end = nullptr;
        const long long v = std::strtoll(at, &end, 10);
        if (end != at)
            value = v;
        break;
    }
    std::fclose(f);
    return value;
}

// What the memory controller of our cgroup (and of each group above it) still allows; -1
// for no limit.
qint64 cgroupRoom()
{
    std::FILE* f = std::fopen("/proc/self/cgroup", "re");
    if (!f)
        return -1;
    char line[4096];
    std::string path;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "0::", 3) == 0) {
            path = line + 3;
            while (!path.empty() && (path.back() == '\n' || path.back() == '/'))
                path.pop_back();
            break;
        }
    }
    std::fclose(f);
    qint64 room = -1;
    for (;;) {
        const std::string dir = "/sys/fs/cgroup" + path;
        const qint64 max = numberIn(dir + "/memory.max");
        const qint64 used = numberIn(dir + "/memory.current");
        if (max >= 0 && used >= 0)
            room = room < 0 ? std::max<qint64>(0, max - used) : std::min(room, std::max<qint64>(0, max - used));
        const size_t slash = path.rfind('/');
        if (path.empty() || slash == std::string::npos)
            break;
        path.erase(slash);
    }
    return room;
}

// What our address space limit still allows; -1 for none.
qint64 addressSpaceRoom()
{
    rlimit r{};
    if (getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
        return -1;
    const qint64 pages = numberIn("/proc/self/statm");
    const qint64 used = pages < 0 ? 0 : pages * sysconf(_SC_PAGESIZE);
    return std::max<qint64>(0, qint64(r.rlim_cur) - used);
}
} // namespace

qint64 MachineReadCap()
{
    qint64 cap = kFixedCap;
    const qint64 kib = numberIn("/proc/meminfo", "MemAvailable:");
    for (const qint64 room : {kib < 0 ? kib : kib * 1024, cgroupRoom(), addressSpaceRoom()}) {
        // A read's bytes, the text decoded from them and what the view makes of it.
        if (room >= 0)
            cap = std::min(cap, room / 4);
    }
    return std::max(cap, kLeastCap);
}

QString ReadStalledText(const TransferClock& clock)
{
    return clock.tooLong() ? QStringLiteral(u"クリップボードを開けません。(転送に時間がかかりすぎます)")
                           : QStringLiteral(u"クリップボードを開けません。(応答がありません)");
}

QString ReadRanOutText(const TransferClock& clock, bool midway)
{
    if (!midway)
        return ReadStalledText(clock);
    return clock.tooLong() ? QStringLiteral(u"クリップボードのデータを最後まで受け取れませんでした。(転送に時間がかかりすぎます)")
                           : QStringLiteral(u"クリップボードのデータを最後まで受け取れませんでした。(応答がありません)");
}

QString ReadTooLargeText()
{
    return QStringLiteral(u"クリップボードのデータが大きすぎるため読み込めません。");
}
