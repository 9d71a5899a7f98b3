// pastrel-keeper WINDOW: started by the program as it exits while its window WINDOW owns the
// clipboard and no clipboard manager took the content. Reads every target from that window,
// takes the clipboard over and serves it until another program takes it or the display
// closes. Writes nothing; its exit status says only whether it kept anything.
#include "platform/PlatformError.h"
#include "platform/posix/StandAlone.h"
#include "platform/x11/X11ClipboardKeeper.h"
#include "platform/x11/X11Selection.h"

#include <cstdlib>

namespace {
// Everything the window from offers, into the keeper; false when it no longer owns the
// clipboard or does not answer. The reading connection is closed before serving.
bool readAll(X11ClipboardKeeper& keeper, unsigned long from)
{
    X11Selection selection(X11Selection::Limits{});
    if (!selection.isOpen() || selection.owner() != from)
        return false;
    bool qtImage = false;
    std::optional<X11Selection::Data> pngData;
    try {
        const QList<QByteArray> targets = selection.targets();
        // Other picture types are made from the PNG when asked for.
        const bool png = targets.contains("image/png");
        for (const QByteArray& target : targets) {
            if (X11ClipboardKeeper::isMetaTarget(target))
                continue;
            if (png && target.startsWith("image/") && target != "image/png" && keeper.addFromPng(target))
                continue;
            // The toolkit's own picture type is its PNG once more.
            if (png && target == "application/x-qt-image") {
                qtImage = true;
                continue;
            }
            try {
                if (const std::optional<X11Selection::Data> data = selection.read(target)) {
                    keeper.add(target, *data);
                    if (target == "image/png")
                        pngData = *data;
                }
            } catch (const PlatformError&) {
                // What the program could not hand over is not offered.
            }
        }
    } catch (const PlatformError&) {
        return false;
    }
    if (qtImage && pngData)
        keeper.add("application/x-qt-image", *pngData);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    StandAlone();
    if (argc != 2)
        return 2;
    char* end = nullptr;
    const unsigned long from = std::strtoul(argv[1], &end, 0);
    if (!end || *end || from == 0)
        return 2;

    // Made first: its time is what the clipboard is taken as of.
    X11ClipboardKeeper keeper;
    if (!keeper.isOpen() || !readAll(keeper, from))
        return 1;
    if (keeper.isEmpty() || !keeper.takeOver())
        return 1;
    keeper.serve();
    return 0;
}
