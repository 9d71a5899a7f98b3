// pastrel-wl-keeper: started by the program as it exits while its data is the clipboard of a
// Wayland seat. Reads every type of the current selection (the program answers meanwhile),
// takes the selection over and serves it until another program takes it or the compositor
// goes. Writes nothing; its exit status says only whether it kept anything.
#include "platform/PlatformError.h"
#include "platform/wayland/WaylandClipboard.h"

#include <fcntl.h>
#include <unistd.h>

namespace {
// Nothing of the program's is held on to: its files, its terminal, its folder.
void standAlone()
{
    ::close_range(3, ~0U, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(null, fd);
        if (null > 2)
            ::close(null);
    }
    if (::chdir("/") != 0)
        return;
}
} // namespace

int main()
{
    standAlone();
    WaylandClipboard clipboard(WaylandClipboard::Limits{});
    if (!clipboard.isOpen())
        return 1;
    QList<WaylandClipboard::Item> items;
    for (const QByteArray& mime : clipboard.mimeTypes()) {
        try {
            if (const std::optional<QByteArray> bytes = clipboard.read(mime))
                items.append({mime, *bytes});
        } catch (const PlatformError&) {
            // What the program could not hand over is not offered.
        }
    }
    if (items.isEmpty())
        return 1;
    try {
        clipboard.set(items);
    } catch (const PlatformError&) {
        return 1;
    }
    clipboard.serve(-1);
    return 0;
}
