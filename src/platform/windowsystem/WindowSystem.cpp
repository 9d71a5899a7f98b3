#include "platform/windowsystem/WindowSystem.h"

#include "platform/qt/QtClipboardSource.h"
#include "platform/qt/QtWindowPlacement.h"
#ifdef PASTREL_HAVE_X11
#include "platform/x11/X11ClipboardSource.h"
#endif

WindowSystem CreateWindowSystem(const QString& platformName)
{
    WindowSystem ws;
#ifdef PASTREL_HAVE_X11
    if (platformName == u"xcb")
        ws.clipboard = std::make_unique<X11ClipboardService>(X11Selection::Limits{},
                                                             X11ClipboardSource::keeperBesideExecutable());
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
