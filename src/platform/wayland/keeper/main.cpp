// pastrel-wl-keeper: started by the program as it exits while its data is the clipboard of a
// Wayland seat. Reads every type of the current selection (the program answers meanwhile),
// takes the selection over and serves it until another program takes it or the compositor
// goes. Writes nothing; its exit status says only whether it kept anything.
#include "platform/PlatformError.h"
#include "platform/posix/StandAlone.h"
#include "platform/wayland/WaylandClipboard.h"

int main()
{
    StandAlone();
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
