#pragma once

// What the selection reader and the clipboard keeper share of talking to the X server.
#include <QByteArray>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// A reply of the server, freed as the library asks.
template <class T>
using X11Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
X11Reply<T> own(T* p)
{
    return X11Reply<T>(p, &std::free);
}

// The atom of a name, or none when the server does not answer.
inline quint32 InternX11Atom(xcb_connection_t* c, const QByteArray& name)
{
    auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
    return r ? quint32(r->atom) : quint32(XCB_ATOM_NONE);
}

// A connection of our own to the X server ($DISPLAY) with a hidden input-only window on its
// screen's root that hears the given events. connection is null when there is no server or
// screen.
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
