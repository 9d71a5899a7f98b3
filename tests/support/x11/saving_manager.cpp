// A clipboard manager of our own for the exit tests, until its input closes. Prints "ready"
// once it owns CLIPBOARD_MANAGER.
//   save DIR    answers SAVE_TARGETS by reading every target of the clipboard's owner into
//               DIR (one file a target, named by the target with '/' as '%'), then takes the
//               clipboard itself (refusing every request), says it has saved and prints
//               "saved"
//   refuse      answers SAVE_TARGETS with a refusal at once
//   silent      never answers
#include "SelectionPeer.h"
#include "platform/PlatformError.h"
#include "platform/x11/X11Selection.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {
using peer::atom;

void notify(const xcb_selection_request_event_t& req, xcb_atom_t property)
{
    peer::notify(req, property);
    xcb_flush(peer::c);
}

void saveAll(const QString& dir)
{
    X11Selection selection(X11Selection::Limits{});
    QDir().mkpath(dir);
    try {
        for (const QByteArray& target : selection.targets()) {
            if (target == "TARGETS" || target == "MULTIPLE" || target == "TIMESTAMP" || target == "SAVE_TARGETS")
                continue;
            if (const auto data = selection.read(target)) {
                QFile f(QDir(dir).filePath(QString::fromLatin1(target).replace(u'/', u'%')));
                if (f.open(QIODevice::WriteOnly))
                    f.write(data->bytes);
            }
        }
    } catch (const PlatformError& e) {
        std::fprintf(stderr, "saving_manager: %s\n", e.what());
    }
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "silent";
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const xcb_window_t w = peer::connectWithWindow();
    if (!w)
        return 1;
    xcb_connection_t* c = peer::c;
    const xcb_atom_t manager = atom("CLIPBOARD_MANAGER"), save = atom("SAVE_TARGETS"), clipboard = atom("CLIPBOARD");
    xcb_set_selection_owner(c, w, manager, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    bool saved = false;
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto req = *reinterpret_cast<const xcb_selection_request_event_t*>(e);
                if (req.selection == manager && req.target == save && mode == "save") {
                    // Asked again, it has the content already: the clipboard is its own.
                    if (!saved)
                        saveAll(dir);
                    saved = true;
                    xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
                    notify(req, req.property);
                    std::printf("saved\n");
                    std::fflush(stdout);
                } else if (req.selection == manager && req.target == save && mode == "silent") {
                } else {
                    notify(req, XCB_ATOM_NONE);
                }
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c))
            return 1;
        ::poll(fds, 2, -1);
        if (fds[1].revents) {
            char b[64];
            if (::read(STDIN_FILENO, b, sizeof b) <= 0)
                return 0;
        }
    }
}
