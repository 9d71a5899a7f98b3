/*
 * Sends a block of bytes over a non-blocking Unix stream socket. One clock, started before the
 * socket is made, bounds all the waiting, and waitFor polls only for what is left of it. Success
 * means the kernel took the bytes, not that the server has read them.
 */
#include "platform/posix/LocalSocket.h"

#include "platform/posix/Descriptor.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Waits until fd is ready for events, for what is left of the time.
bool waitFor(int fd, short events, const QElapsedTimer& since, int timeoutMs)
{
    for (;;) {
        // Worked out anew each round, so an interrupted poll does not restart the wait: with 1000
        // ms allowed and 300 gone, poll gets 700.
        const qint64 left = timeoutMs - since.elapsed();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n > 0)
            return true; // an error shows in the call that follows
        if (n < 0 && errno != EINTR)
            return false;
    }
}
} // namespace

bool SendToLocalServer(const QString& path, const QByteArray& bytes, int timeoutMs)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name that fills sun_path exactly is refused too, which keeps a terminating zero from the
    // zeroed addr.
    if (name.isEmpty() || size_t(name.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));

    QElapsedTimer since;
    since.start();
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0)
        return false;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // A server whose queue is full takes the connection once it accepts.
        if (errno != EAGAIN && errno != EINPROGRESS && errno != EINTR)
            return false;
        int error = 0;
        socklen_t len = sizeof error;
        if (!waitFor(fd.get(), POLLOUT, since, timeoutMs)
            || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
            return false;
    }
    qsizetype at = 0;
    while (at < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE that would end the
        // program. A short send only moves at: 4 of 10 bytes taken leaves 6 for the next round.
        const ssize_t n = ::send(fd.get(), bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (n > 0) {
            at += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd.get(), POLLOUT, since, timeoutMs))
                return false;
        } else {
            return false;
        }
    }
    return true;
}
