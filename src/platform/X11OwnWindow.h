#pragma once

#include <xcb/xcb.h>

// A connection of our own to the X server ($DISPLAY) with a hidden input-only window on its
// screen's root that hears the given events: what the selection reader and the clipboard
// keeper each talk to the server with. connection is null when there is no server or screen.
struct X11OwnWindow {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

inline X11OwnWindow OpenX11OwnWindow(uint32_t eventMask)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return {};
    }
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      it.data->root_visual, XCB_CW_EVENT_MASK, &eventMask);
    return {c, window};
}
