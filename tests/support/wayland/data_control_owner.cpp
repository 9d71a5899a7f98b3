// A Wayland clipboard owner that misbehaves on purpose, through data-control, until its input
// closes or another program takes the clipboard. Offers one text type and prints "ready" once
// the compositor has made it the selection.
//   silent      takes each request's descriptor and never writes to it nor closes it
//   trickle     writes 4 KiB every 10 ms, for ever
//   flood       writes as fast as the reader takes it, for ever
// Written on the protocol alone, so that it shares nothing with the reader under test.
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string mode;
std::vector<int> readers;
bool cancelled = false;
zwlr_data_control_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    else if (std::strcmp(interface, "wl_seat") == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

void send(void*, zwlr_data_control_source_v1*, const char*, int32_t fd)
{
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    readers.push_back(fd);
}
void cancel(void*, zwlr_data_control_source_v1*) { cancelled = true; }
const zwlr_data_control_source_v1_listener sourceListener{send, cancel};
} // namespace

int main(int argc, char** argv)
{
    mode = argc > 1 ? argv[1] : "silent";
    std::signal(SIGPIPE, SIG_IGN);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 2;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager || !seat) {
        std::fprintf(stderr, "no data-control\n");
        return 2;
    }
    zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(manager, seat);
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(manager);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, nullptr);
    zwlr_data_control_source_v1_offer(source, "text/plain;charset=utf-8");
    zwlr_data_control_device_v1_set_selection(device, source);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);

    const std::vector<char> piece(mode == "trickle" ? 4096 : 1 << 20, 'x');
    while (!cancelled) {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {0, POLLIN, 0}};
        ::poll(fds, 2, mode == "silent" ? -1 : 10);
        if (fds[0].revents)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        if (wl_display_dispatch_pending(display) < 0 || fds[1].revents)
            break;
        if (mode == "silent")
            continue;
        for (int fd : readers) {
            // A reader that has gone is not written to again.
            if (fd >= 0 && ::write(fd, piece.data(), piece.size()) < 0 && errno == EPIPE)
                ::close(fd);
        }
    }
    for (int fd : readers)
        ::close(fd);
    wl_display_disconnect(display);
    return 0;
}
