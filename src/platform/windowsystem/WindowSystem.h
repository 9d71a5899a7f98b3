#pragma once

#include "platform/ClipboardService.h"
#include "platform/WindowPlacement.h"

#include <QString>
#include <memory>

// What differs between window systems: whose clipboard source and how windows are placed.
struct WindowSystem {
    std::unique_ptr<ClipboardService> clipboard;
    std::unique_ptr<WindowPlacement> placement;
};

// For the platform Qt runs on (QGuiApplication::platformName()): "xcb" gets the X11 source,
// "wayland" the Wayland source where the compositor offers data-control (else Qt's
// clipboard), with the compositor placing the windows; anything else Qt's clipboard with
// windows placed where asked. Needs the application made.
WindowSystem CreateWindowSystem(const QString& platformName);

// False when PASTREL_DATA_CONTROL=0: on Wayland Qt's own clipboard is used even where the
// compositor offers data-control (tests of the fallback; a compositor whose data-control
// misbehaves).
bool DataControlAllowed();
