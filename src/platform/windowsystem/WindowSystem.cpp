#include "platform/windowsystem/WindowSystem.h"

#include "platform/qt/QtClipboardSource.h"
#include "platform/qt/QtWindowPlacement.h"
#ifdef PASTREL_HAVE_X11
#include "platform/x11/X11ClipboardSource.h"
#endif
#ifdef PASTREL_HAVE_WAYLAND
#include "platform/wayland/WaylandClipboardSource.h"
#endif

WindowSystem CreateWindowSystem(const QString& platformName)
{
    WindowSystem ws;
#ifdef PASTREL_HAVE_X11
    if (platformName == u"xcb")
        ws.clipboard = std::make_unique<X11ClipboardService>(X11Selection::Limits{},
                                                             X11ClipboardSource::keeperBesideExecutable());
#endif
#ifdef PASTREL_HAVE_WAYLAND
    // Data-control reads and sets the clipboard without the focus; a compositor without it
    // (GNOME, weston) leaves Qt's own clipboard.
    if (platformName == u"wayland" && DataControlAllowed()) {
        auto source = std::make_unique<WaylandClipboardSource>(WaylandClipboard::Limits{},
                                                               WaylandClipboardSource::keeperBesideExecutable());
        if (source->isOpen())
            ws.clipboard = std::make_unique<SourcedClipboard>(std::move(source));
    }
#endif
    // Qt on Wayland sets the selection with the serial of the last key or button event.
    if (!ws.clipboard)
        ws.clipboard = std::make_unique<QtClipboardService>(platformName == u"wayland");
    if (platformName == u"wayland")
        ws.placement = std::make_unique<CompositorPlacement>();
    else
        ws.placement = std::make_unique<ClientPlacement>();
    return ws;
}

bool DataControlAllowed() { return qEnvironmentVariable("PASTREL_DATA_CONTROL") != u"0"; }
