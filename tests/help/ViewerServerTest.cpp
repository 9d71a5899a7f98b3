// The viewer's socket: one listening viewer per name, and a socket left by a dead one taken over.
#include "WaitFor.h"
#include "help/viewer/ViewerServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
class ViewerSocket : public ::testing::Test {
protected:
    // The server writes to got whenever a line arrives, so the list has to outlive it. The tests
    // declare their lists before the servers, which are then destroyed first.
    static ViewerServer* make(const QString& name, QByteArrayList* got)
    {
        return new ViewerServer(name, [got](const QByteArray& line) { got->append(line); },
                                [] { return QJsonObject(); });
    }
    QTemporaryDir dir;
    // Initialized from dir, so it has to stay declared after it.
    QString name = dir.filePath(QStringLiteral("help"));
};

TEST_F(ViewerSocket, ASecondViewerDoesNotTakeTheRunningViewersSocket)
{
    QByteArrayList first, second;
    std::unique_ptr<ViewerServer> a(make(name, &first)), b(make(name, &second));
    ASSERT_TRUE(a->listen());
    // The order of the two calls decides the owner: a listens first, so b must be refused and
    // leave the socket as it is. The line forwarded next has to reach a.
    EXPECT_FALSE(b->listen());
    ASSERT_TRUE(ViewerServer::forward(name, "{\"context\":4}\n"));
    EXPECT_TRUE(waitFor([&] { return !first.isEmpty(); }, 5000));
    EXPECT_TRUE(second.isEmpty());
}

TEST_F(ViewerSocket, ASocketLeftByADeadViewerIsTakenOver)
{
    // A bound socket that never listens: what a viewer that died leaves behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray path = name.toLocal8Bit();
    // Strictly less, so at least one of the zero bytes from the initializer is left to end the
    // path.
    ASSERT_LT(size_t(path.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    // Binding creates the socket file, and closing the descriptor does not remove it. The name is
    // then taken while nobody answers on it, so listen() below has to clear it away before it can
    // succeed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);

    QByteArrayList got;
    std::unique_ptr<ViewerServer> s(make(name, &got));
    ASSERT_TRUE(s->listen());
    // A successful listen() is not enough: the line must also arrive, which shows that the name
    // now leads to the new server.
    ASSERT_TRUE(ViewerServer::forward(name, "{\"context\":1}\n"));
    EXPECT_TRUE(waitFor([&] { return !got.isEmpty(); }, 5000));
}
} // namespace
