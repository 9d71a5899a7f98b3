// Takes the clipboard and never answers a request for it, until its input closes.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    // Never mapped; it exists only because a selection needs a window as its owner.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    xcb_set_selection_owner(c, w, atom->atom, XCB_CURRENT_TIME);
    // Requests are buffered, so the claim must go out before "ready" does.
    xcb_flush(c);
    std::printf("ready\n");
    // Into a pipe, stdout is not flushed at each newline.
    std::fflush(stdout);
    char buf[64];
    // No X events are fetched here, so selection requests stay unanswered until read returns 0 or
    // fails.
    while (read(0, buf, sizeof buf) > 0) {
    }
    xcb_disconnect(c);
    return 0;
}
