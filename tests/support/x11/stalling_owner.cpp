// A clipboard owner that misbehaves on purpose, until its input closes. Prints "ready" once
// it owns the clipboard.
//   silent          answers nothing at all
//   no-data         lists text, a PNG and a metafile, never sends any of them
//   half            sends the text incrementally and stops after the first piece
//   trickle MS N    sends the text in N pieces, one every MS milliseconds
//   secret          sends the text "hunter2" but never the password manager's hint
//   empty           sends a text of no characters
//   endless SIZE [PIECE]  announces an incremental text of SIZE bytes and sends pieces of
//                   PIECE bytes (1 MB) for ever
//   incr BYTES PIECE  sends a text of BYTES bytes incrementally, in pieces of PIECE bytes
//   big BYTES       sends a text of BYTES bytes at once, in one property
//   quit HOW        sends the text incrementally and quits after the first piece: HOW is
//                   "window" (destroys its window) or "exit" (closes its connection)
#include "SelectionPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using peer::atom;
using peer::notify;

// An incremental transfer under way: the pieces still to send, each when the requestor has
// taken the previous one and the delay has passed.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    long pieces;      // still to send before the empty end; -1 for ever
    size_t pieceSize;
    bool stalls;      // stops after the first piece
    bool quits;       // quits when the first piece was taken
    long sent = 0;
    unsigned long long total = 0; // bytes in all; the last piece may be shorter
    bool ready = false;
    std::chrono::steady_clock::time_point due{};
};

std::chrono::milliseconds pieceDelay{0};
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "silent";
    int pieces = 1;
    if (mode == "trickle" && argc > 3) {
        pieceDelay = std::chrono::milliseconds(std::atoi(argv[2]));
        pieces = std::atoi(argv[3]);
    }
    const unsigned long long number = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    const std::string quitHow = mode == "quit" && argc > 2 ? argv[2] : "";
    const size_t endlessPiece = (mode == "endless" || mode == "incr") && argc > 3
                                    ? size_t(std::strtoull(argv[3], nullptr, 10))
                                    : 1u << 20;
    const xcb_window_t w = peer::connectWithWindow();
    if (!w)
        return 1;
    xcb_connection_t* c = peer::c;
    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"), utf8 = atom("UTF8_STRING"),
                     incr = atom("INCR"), png = atom("image/png"), wmf = atom("image/x-wmf"),
                     hint = atom("x-kde-passwordManagerHint");
    xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<xcb_atom_t> offered{targets, utf8};
    if (mode == "no-data")
        offered.insert(offered.end(), {png, wmf});
    if (mode == "secret")
        offered.push_back(hint);

    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
    for (;;) {
        int timeout = -1;
        const auto now = std::chrono::steady_clock::now();
        for (auto& [key, t] : transfers) {
            if (t.ready) {
                const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count());
                timeout = timeout < 0 ? std::max(ms, 0) : std::min(timeout, std::max(ms, 0));
            }
        }
        pollfd fds[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
        poll(fds, 2, timeout);
        if (fds[0].revents) {
            char buf[64];
            if (read(0, buf, sizeof buf) <= 0)
                break;
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const int type = e->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST && mode != "silent") {
                const auto& req = *reinterpret_cast<xcb_selection_request_event_t*>(e);
                const xcb_atom_t property = req.property != XCB_ATOM_NONE ? req.property : req.target;
                if (req.target == targets) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, XCB_ATOM_ATOM, 32,
                                        offered.size(), offered.data());
                    notify(req, property);
                } else if (req.target == utf8 && (mode == "secret" || mode == "empty")) {
                    const std::string text = mode == "secret" ? "hunter2" : "";
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, utf8, 8, text.size(),
                                        text.data());
                    notify(req, property);
                } else if (req.target == utf8 && mode == "big") {
                    const std::string chunk(1u << 20, 'x');
                    for (unsigned long long done = 0; done < number; done += chunk.size()) {
                        const size_t n = size_t(std::min<unsigned long long>(chunk.size(), number - done));
                        xcb_change_property(c, done ? XCB_PROP_MODE_APPEND : XCB_PROP_MODE_REPLACE, req.requestor,
                                            property, utf8, 8, n, chunk.data());
                    }
                    notify(req, property);
                } else if (req.target == utf8
                           && (mode == "half" || mode == "trickle" || mode == "endless" || mode == "incr"
                               || mode == "quit")) {
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, req.requestor, XCB_CW_EVENT_MASK, &mask);
                    const bool endless = mode == "endless", whole = mode == "incr";
                    const size_t pieceSize = endless || whole ? endlessPiece : 1000u;
                    const long count = endless ? -1 : whole ? long((number + pieceSize - 1) / pieceSize) : pieces;
                    Transfer t{req.requestor, property, utf8, count, pieceSize, mode == "half", mode == "quit"};
                    t.total = whole ? number : count * pieceSize;
                    const uint32_t size = endless ? uint32_t(number) : uint32_t(t.total);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, incr, 32, 1, &size);
                    notify(req, property);
                    transfers[{req.requestor, property}] = t;
                }
                // Anything else is never answered.
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto& n = *reinterpret_cast<xcb_property_notify_event_t*>(e);
                const auto it = transfers.find({n.window, n.atom});
                if (it != transfers.end() && n.state == XCB_PROPERTY_DELETE) {
                    it->second.ready = true;
                    it->second.due = std::chrono::steady_clock::now() + pieceDelay;
                }
            }
            std::free(e);
        }
        for (auto it = transfers.begin(); it != transfers.end();) {
            Transfer& t = it->second;
            if (!t.ready || std::chrono::steady_clock::now() < t.due) {
                ++it;
                continue;
            }
            t.ready = false;
            if (t.quits && t.sent == 1) {
                if (quitHow == "exit")
                    std::_Exit(0);
                xcb_destroy_window(c, w);
                it = transfers.erase(it);
                continue;
            }
            const bool end = t.pieces >= 0 && t.sent == t.pieces;
            size_t n = t.pieceSize;
            if (t.pieces >= 0 && t.total)
                n = size_t(std::min<unsigned long long>(n, t.total - (unsigned long long)t.sent * t.pieceSize));
            const std::string piece = end ? std::string() : std::string(n, char('a' + t.sent % 26));
            ++t.sent;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, piece.size(),
                                piece.data());
            if (end || t.stalls)
                it = transfers.erase(it);
            else
                ++it;
        }
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return 0;
}
