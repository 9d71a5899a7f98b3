// set_and_exit KEEPER MIME TEXT: makes TEXT the clipboard of the seat as MIME, hands it to the
// keeper KEEPER and ends. Prints the keeper's pid once it has taken over; exit status 1 when
// it did not.
#include "platform/PlatformError.h"
#include "platform/wayland/WaylandClipboard.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    WaylandClipboard clipboard(WaylandClipboard::Limits{});
    try {
        clipboard.set({{QByteArray(argv[2]), QByteArray(argv[3])}});
    } catch (const PlatformError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    const qint64 keeper = clipboard.handToKeeper(QString::fromLocal8Bit(argv[1]), 5000);
    if (keeper == 0)
        return 1;
    std::printf("%lld\n", static_cast<long long>(keeper));
    return 0;
}
