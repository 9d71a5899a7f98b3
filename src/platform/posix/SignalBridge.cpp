/*
 * Carries a signal from its handler into the Qt event loop: the handler writes one byte to a
 * socket pair, and a notifier on the other end emits terminationRequested. The pair is static
 * because a signal handler gets no object.
 */
#include "platform/posix/SignalBridge.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

int SignalBridge::fds_[2] = {-1, -1};

SignalBridge::SignalBridge(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0)
        return;
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        // Empties the socket, so signals that piled up give one emission; O_NONBLOCK lets the loop
        // end.
        while (::read(fds_[1], buf, sizeof buf) > 0) {
        }
        Q_EMIT terminationRequested();
    });
    struct sigaction sa = {};
    sa.sa_handler = &SignalBridge::handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);
}

SignalBridge::~SignalBridge()
{
    // The default actions return before the descriptors close, so a later signal does not write to
    // a closed one.
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::signal(sig, SIG_DFL);
    for (int& fd : fds_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalBridge::handler(int)
{
    const char c = 1;
    // Only async-signal-safe work here; the GUI thread does the rest.
    [[maybe_unused]] ssize_t n = ::write(fds_[0], &c, 1);
}
