// The real viewer program, started detached through the help port, on the X server.
#include "LogCapture.h"
#include "WaitFor.h"
#include "help/ViewerHelp.h"
#include "help/viewer/ViewerServer.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <optional>

namespace {
const QString kHelpFile = QStringLiteral(PASTREL_HELP_FILE);

// Each test gets its own runtime directory and socket path. That path both connects the requests
// to a viewer and marks which processes belong to the test, so viewers of other runs are neither
// counted nor ended.
class ViewerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The viewer is a separate process and inherits this environment when it is started, so
        // the variable has to be set before the first request.
        qputenv("XDG_CACHE_HOME", runtime.filePath(QStringLiteral("cache")).toLocal8Bit());
        server = runtime.filePath(QStringLiteral("help.sock"));
        port = std::make_unique<ViewerHelp>(QStringLiteral(PASTREL_HELP_VIEWER), server);
        port->setHelpFile(kHelpFile);
    }
    void TearDown() override
    {
        // The viewers are detached, so the fixture has no handle on them and finds them again
        // through /proc. This also runs after a failed assertion, so a failed test does not leave
        // its viewers running.
        for (qint64 pid : viewerPids())
            ::kill(pid_t(pid), SIGTERM);
        // Ending is not immediate after SIGTERM. Waiting here keeps the runtime directory in place
        // until the last viewer that uses it has gone.
        EXPECT_TRUE(waitFor([&] { return viewerPids().isEmpty(); }, 5000));
    }
    // Viewers that serve this test's socket, found by their command line.
    QList<qint64> viewerPids() const
    {
        QList<qint64> pids;
        for (const QString& p : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool ok = false;
            // /proc also has entries that are not processes. Only names that are wholly a number
            // pass, so "self" is skipped and "1234" is kept.
            const qint64 pid = p.toLongLong(&ok);
            if (!ok)
                continue;
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(p));
            // The arguments in cmdline are separated by null bytes. Splitting there compares whole
            // arguments, so a longer path that merely contains this one does not match. A process
            // that ended since the listing fails to open and is passed over.
            if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().split('\0').contains(server.toLocal8Bit()))
                pids << pid;
        }
        return pids;
    }
    // Waits until the viewer shows what done() wants, and returns what it shows.
    QJsonObject waitStatus(const std::function<bool(const QJsonObject&)>& done)
    {
        // Keeps the last status received when a later poll gets no answer. On a timeout the caller
        // still gets that one, or an empty object if no viewer ever answered, and its own
        // expectations then report the difference.
        QJsonObject last;
        waitFor([&] {
            if (std::optional<QJsonObject> s = ViewerServer::askStatus(server, 1000))
                last = *s;
            // Runs on every poll, even before the first answer, when last is still empty. A
            // condition must therefore be false for an empty object, as a missing title reads as
            // an empty string and a missing tab as 0.
            return done(last);
        }, 20000);
        return last;
    }
    // The title is captured by value, because the returned function is called later, during the
    // polling.
    static auto titled(const QString& t)
    {
        return [t](const QJsonObject& s) { return s.value(QStringLiteral("title")).toString() == t; };
    }

    QTemporaryDir runtime;
    QString server;
    std::unique_ptr<ViewerHelp> port;
};
} // namespace

TEST_F(ViewerProcess, OneViewerShowsEveryRequestInTurn)
{
    port->showContents();
    QJsonObject s = waitStatus(titled(QStringLiteral(u"Pastrel のヘルプ 目次")));
    ASSERT_EQ(s.value(QStringLiteral("title")).toString(), QStringLiteral(u"Pastrel のヘルプ 目次"));
    // Remembered so that the later requests can be shown to reach this same process and not a
    // fresh one with the same topic.
    const qint64 pid = s.value(QStringLiteral("pid")).toInteger();

    port->showContext(4);
    s = waitStatus(titled(QStringLiteral(u"ツールバーの設定")));
    EXPECT_EQ(s.value(QStringLiteral("title")).toString(), QStringLiteral(u"ツールバーの設定"));
    EXPECT_EQ(s.value(QStringLiteral("pid")).toInteger(), pid);

    port->searchKeyword(QString());
    s = waitStatus([](const QJsonObject& o) { return o.value(QStringLiteral("tab")).toInt() == 1; });
    EXPECT_EQ(s.value(QStringLiteral("tab")).toInt(), 1);
    EXPECT_EQ(s.value(QStringLiteral("filter")).toString(), QString());
    EXPECT_TRUE(s.value(QStringLiteral("filterFocused")).toBool());
    // Compares the whole list, so a second viewer still running would fail even if the first one
    // had answered every request.
    EXPECT_EQ(viewerPids(), QList<qint64>{pid});
}

// Two requests at once, before any viewer listens: still one viewer, on the later topic.
TEST_F(ViewerProcess, RequestsInQuickSuccessionShareOneViewer)
{
    // Neither call waits for a viewer to be ready, so a second process may be started before the
    // first one listens. The title awaited below is that of context 12, so the topic of 8 may show
    // on the way.
    port->showContext(8);
    port->showContext(12);
    const QJsonObject s = waitStatus(titled(QStringLiteral(u"バージョン情報")));
    EXPECT_EQ(s.value(QStringLiteral("title")).toString(), QStringLiteral(u"バージョン情報"));
    // The later viewer may take a while on a loaded machine to hand over its request and end.
    EXPECT_TRUE(waitFor([&] { return viewerPids().size() == 1; }, 15000)) << viewerPids().size();
}

TEST_F(ViewerProcess, AMissingHelpFileIsTheViewersMessage)
{
    // The path is never created. The caller's side must start the viewer all the same and leave
    // the complaint to it, so the test reads the error from the viewer's status.
    const QString missing = runtime.filePath(QStringLiteral("PT32.HLP"));
    port->setHelpFile(missing);
    port->showContext(4);
    const QJsonObject s = waitStatus([](const QJsonObject& o) { return !o.value(QStringLiteral("error")).toString().isEmpty(); });
    EXPECT_TRUE(s.value(QStringLiteral("error")).toString().contains(QDir::toNativeSeparators(missing)));
    // The viewer stays open with its message, as a process that ended on the error could not be
    // seen by the user.
    EXPECT_EQ(viewerPids().size(), 1);
}

TEST_F(ViewerProcess, AViewerThatCannotStartThrowsForTheCallerToReport)
{
    // Uses the same socket as port, but no viewer has been started in this test, so the request
    // cannot be handed to a running one and has to try the program that does not exist.
    ViewerHelp broken(runtime.filePath(QStringLiteral("no-such-viewer")), server);
    broken.setHelpFile(kHelpFile);
    LogCapture log;
    EXPECT_THROW(broken.showContents(), PlatformError);
    const QStringList logged = log.warnings("pastrel.help");
    ASSERT_EQ(logged.size(), 1) << log.dump();
    // The warning must name the program's path, so that the log alone tells which file could not
    // be started.
    EXPECT_TRUE(logged[0].contains(runtime.filePath(QStringLiteral("no-such-viewer")))) << log.dump();
}
