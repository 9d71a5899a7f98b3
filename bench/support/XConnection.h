// A connection of our own to the X server that hears of the root window's top-level windows
// (created, configured, mapped, unmapped, destroyed), for the benchmarks that watch a program
// from outside.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

class XConnection {
public:
    XConnection() : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~XConnection() { xcb_disconnect(c_); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_) && root_ != 0; }
    xcb_connection_t* get() const { return c_; }
    xcb_window_t root() const { return root_; }

    xcb_atom_t intern(const char* name) const
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }

    // The first 32-bit value of a window's property, or 0.
    uint32_t property32(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1), nullptr);
        uint32_t v = 0;
        if (r && xcb_get_property_value_length(r) == 4)
            v = *static_cast<uint32_t*>(xcb_get_property_value(r));
        free(r);
        return v;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};
