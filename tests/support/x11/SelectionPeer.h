#pragma once

// What the misbehaving clipboard programs share of talking to the X server as a selection
// owner: one connection, its atoms, a hidden window, and the answer to a request.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace peer {

inline xcb_connection_t* c = nullptr;

inline xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? xcb_atom_t(r->atom) : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Connects to $DISPLAY and makes a hidden input-only window on its screen; 0 without a server.
inline xcb_window_t connectWithWindow()
{
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      it.data->root_visual, 0, nullptr);
    return w;
}

// Tells the requestor its answer is in property (none: refused). Not flushed.
inline void notify(const xcb_selection_request_event_t& req, xcb_atom_t property)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req.time;
    n.requestor = req.requestor;
    n.selection = req.selection;
    n.target = req.target;
    n.property = property;
    xcb_send_event(c, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
}

} // namespace peer
