// Handing bytes to a local server: a listening server gets them whole; a socket nobody
// listens on, a missing one or a name too long for a socket is refused at once.
#include "platform/posix/LocalSocket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
// A socket bound at path; listening unless told otherwise (a server that died leaves such a
// socket file behind).
int bound(const QString& path, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    if (listening) {
        EXPECT_EQ(::listen(fd, 4), 0);
    }
    return fd;
}
} // namespace

TEST(LocalSocket, AListeningServerGetsTheBytesWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server"));
    const int server = bound(path, true);
    // More than a socket buffer holds, so the sending waits for the reader.
    QByteArray bytes(4 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QByteArray got;
    std::thread reader([&] {
        const int c = ::accept(server, nullptr, nullptr);
        char buf[65536];
        ssize_t n;
        while ((n = ::read(c, buf, sizeof buf)) > 0)
            got.append(buf, n);
        ::close(c);
    });
    EXPECT_TRUE(SendToLocalServer(path, bytes, 10000));
    reader.join();
    ::close(server);
    EXPECT_EQ(got, bytes);
}

TEST(LocalSocket, WithoutAListeningServerTheBytesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const int stale = bound(dir.filePath(QStringLiteral("stale")), false);
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString paths[] = {dir.filePath(QStringLiteral("stale")), dir.filePath(QStringLiteral("missing")),
                             plain.fileName(), dir.filePath(QString(200, u'x')), QString()};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(SendToLocalServer(path, "line\n", 3000));
        EXPECT_LT(t.elapsed(), 1000);
    }
    ::close(stale);
}
