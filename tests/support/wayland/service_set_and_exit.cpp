// service_set_and_exit KEEPER TEXT: puts TEXT on the clipboard through the clipboard service
// on data-control, leaves it to the keeper KEEPER as the program does at exit, and ends.
// Exit status 1 (the error on standard error) when either failed.
#include "platform/PlatformError.h"
#include "platform/wayland/WaylandClipboardSource.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    try {
        WaylandClipboardService service(WaylandClipboard::Limits{}, QString::fromLocal8Bit(argv[1]));
        service.ClipboardSetText(QString::fromUtf8(argv[2]));
        service.ClipboardOutliveExit();
    } catch (const PlatformError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
