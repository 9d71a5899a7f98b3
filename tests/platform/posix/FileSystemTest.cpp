/*
 * Runs the file functions on real files in temporary folders: atomic writes, reads, removals,
 * version stamps, permissions and the log lines of failures. A test puts a file, link, FIFO or
 * folder in place, calls FileSystem, then compares bytes, mode or the folder listing, where a
 * leftover temporary would show. Failures are caught as PlatformError and their text is searched
 * for the path and the cause. The umask belongs to the whole process, so the test that changes it
 * puts it back straight after one write.
 */
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "LogCapture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
// Temporaries of a pending write are hidden files, so without the Hidden flag the checks for
// leftovers would pass whatever was left. System makes FIFOs count as well.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// lstat describes a link itself and not its target, so a link still in place never passes for a
// regular file. The struct starts zeroed, so a path that is not there gives a mode matching no
// file type.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

// The text of the PlatformError that f throws; empty when it throws none.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const PlatformError& e) {
        // An error without text must not look like no error at all, since callers take an empty
        // result to mean that nothing was thrown.
        return e.text().isEmpty() ? QStringLiteral("(empty message)") : e.text();
    }
    return QString();
}

TEST(FileSystem, PresentMeansPlainVisibleFile)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("pttxt1.dat"));
    // The leading dot is what makes a file hidden here. It is written the same way as the plain
    // one, so only the name can account for the different answer.
    const QString hidden = dir.filePath(QStringLiteral(".pttxt2.dat"));
    FileSystem::writeAtomic(plain, "a");
    FileSystem::writeAtomic(hidden, "b");
    QDir(dir.path()).mkdir(QStringLiteral("ptbmp1.bmp"));
    EXPECT_TRUE(FileSystem::isPresent(plain));
    EXPECT_FALSE(FileSystem::isPresent(hidden));
    EXPECT_FALSE(FileSystem::isPresent(dir.filePath(QStringLiteral("ptbmp1.bmp"))));
    EXPECT_FALSE(FileSystem::isPresent(dir.filePath(QStringLiteral("missing"))));
}

// Anything but an ordinary file is not present and is refused by the reader at once: a link
// is not followed, and a FIFO must not wait for a writer that never comes.
TEST(FileSystem, OnlyOrdinaryFilesAreRead)
{
    const struct {
        const char* what;
        // Returns whether the entry could be made; the target is used only by the first case.
        bool (*make)(const QString& at, const QString& target);
    } cases[] = {
        {"a link to a file", [](const QString& at, const QString& t) { return QFile::link(t, at); }},
        {"a link to /dev/null", [](const QString& at, const QString&) { return QFile::link("/dev/null", at); }},
        {"a FIFO", [](const QString& at, const QString&) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"a device", [](const QString& at, const QString&) {
             return ::mknod(QFile::encodeName(at).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0; // as /dev/null
         }},
        {"a folder", [](const QString& at, const QString&) { return QDir().mkdir(at); }},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        putBytes(target, "the target\r\n");
        const QString at = dir.filePath("pttxt1.dat");
        // Making a device node needs privileges that an ordinary user lacks, so mknod may fail.
        // The case is then skipped with a printed line and does not fail the test.
        if (!c.make(at, target)) {
            std::cout << "skipped, not allowed here: " << c.what << '\n';
            continue;
        }
        EXPECT_FALSE(FileSystem::isPresent(at)) << c.what;
        EXPECT_FALSE(FileSystem::stampOf(at).has_value()) << c.what;
        // The read gets its own thread so that a blocked one can be noticed. errorOf catches the
        // PlatformError there, so the future carries its text.
        auto reading = std::async(std::launch::async, [&] { return errorOf([&] { FileSystem::readAll(at); }); });
        // Opening a FIFO for reading normally blocks until a writer opens it. The future's get and
        // its destructor both wait for the thread, so a stuck reader would hang the whole test.
        // Opening the FIFO for writing frees it; O_NONBLOCK keeps that open from blocking in its
        // turn if no reader is there.
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked reader go before failing.
            ::close(::open(QFile::encodeName(at).constData(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << c.what << ": the read waits";
        }
        const QString error = reading.get();
        EXPECT_FALSE(error.isEmpty()) << c.what << ": read";
        EXPECT_TRUE(error.contains(at)) << c.what << ": " << error.toStdString();
    }
}

TEST(FileSystem, StampsTellVersionsApart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pttxt1.dat");
    FileSystem::writeAtomic(path, "version one");
    std::optional<FileSystem::FileStamp> read;
    EXPECT_EQ(FileSystem::readAll(path, &read), "version one");
    ASSERT_TRUE(read.has_value());
    // The stamp handed out by the read equals one asked for later as long as nobody has written in
    // between.
    EXPECT_EQ(FileSystem::stampOf(path), read);

    // The same bytes written again are another version: another copy of the program wrote them.
    FileSystem::writeAtomic(path, "version one");
    EXPECT_NE(FileSystem::stampOf(path), read);

    // Takes the stamp of the current version. The one in read is already out of date, so without
    // this the last check would pass even if the change below went unnoticed.
    FileSystem::readAll(path, &read);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("V"); // same size, changed in place
    f.close();
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    EXPECT_NE(FileSystem::stampOf(path), read);
}

TEST(FileSystem, AFailedWriteLeavesTheFormerFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pttxt1.dat"));
    FileSystem::writeAtomic(path, "old");
    {
        // 100000 bytes cannot fit under a limit of 1024, so the write must fail. The braces
        // confine the limit to this one write.
        FileSizeLimit full(1024);
        EXPECT_THROW(FileSystem::writeAtomic(path, QByteArray(100000, 'x')), PlatformError);
    }
    EXPECT_EQ(FileSystem::readAll(path), QByteArray("old"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("pttxt1.dat")}); // no temporary left over

    // The failed attempt must not stand in the way of the next write to the same path.
    FileSystem::writeAtomic(path, "new");
    EXPECT_EQ(FileSystem::readAll(path), QByteArray("new"));
}

// Written but not yet committed, a file is only a hidden temporary beside its place: the
// former file is still what is read, a second one can be on its way meanwhile, and one that
// is dropped (the save stopped by an error) leaves nothing behind.
TEST(FileSystem, APendingFileReplacesTheFormerOneOnlyAtItsCommit)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("pttxt1.dat")), second = dir.filePath(QStringLiteral("pttxt2.dat"));
    FileSystem::writeAtomic(first, "old 1");
    FileSystem::writeAtomic(second, "old 2");
    {
        FileSystem::PendingFile one(first, "new 1");
        FileSystem::PendingFile two(second, "new 2");
        EXPECT_EQ(FileSystem::readAll(first), QByteArray("old 1"));
        // Two former files and two hidden temporaries make four entries.
        EXPECT_EQ(entries(dir.path()).size(), 4);
        one.commit(FileSystem::FolderSync::Later);
        EXPECT_EQ(FileSystem::readAll(first), QByteArray("new 1"));
        // After the move only `moved` is responsible for the uncommitted temporary, and the end of
        // the block drops it. `one` ends there too, but it has been committed, so its destructor
        // must leave the new file in place.
        FileSystem::PendingFile moved(std::move(two)); // the moved-from one owns nothing any more
    }
    EXPECT_EQ(FileSystem::readAll(second), QByteArray("old 2"));
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("pttxt1.dat"), QStringLiteral("pttxt2.dat")}));
}

// The message says which file and why, in words.
TEST(FileSystem, WriteFailuresNameTheFileAndTheCause)
{
    const struct {
        const char* what;
        // Null stands for a name too long to be created, which is built in the loop.
        const char* name; // in the test folder
        std::function<void(const QString& dir)> setUp;
        const char16_t* cause;
    } cases[] = {
        {"over the file size limit", "pttxt1.dat", nullptr, u"ファイルが大きすぎます"},
        {"in a missing folder", "missing/pttxt1.dat", nullptr, u"ファイルまたはフォルダが見つかりません"},
        {"beneath a file", "file/pttxt1.dat", [](const QString& d) { putBytes(d + "/file", "a file"); },
         u"パスの途中にフォルダではないものがあります"},
        {"a name too long", nullptr, nullptr, u"ファイル名が長すぎます"},
        {"a folder in its place", "pttxt1.dat", [](const QString& d) { QDir().mkdir(d + "/pttxt1.dat"); },
         u"ファイルではなくフォルダのため、書き込みませんでした"},
        {"a FIFO in its place", "pttxt1.dat",
         [](const QString& d) { ::mkfifo(QFile::encodeName(d + "/pttxt1.dat").constData(), 0600); },
         u"ファイルではなく名前付きパイプのため、書き込みませんでした"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        putBytes(dir.filePath("pttxt2.dat"), "a neighbour\r\n");
        // An empty std::function tests false, so rows with nullptr need no preparation.
        if (c.setUp)
            c.setUp(dir.path());
        // Listed after the preparation, so the comparison at the end shows only what writeAtomic
        // itself added or removed. The neighbour file makes sure that there is something to lose.
        const QStringList before = entries(dir.path());
        // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
        const QString path = c.name ? dir.filePath(QLatin1String(c.name)) : dir.filePath(QString(300, u'x'));
        QString error;
        LogCapture log;
        {
            // The limit holds for every row, and 5000 bytes are over 1000 each time. The rows
            // after the first must still report their own cause, so a folder or FIFO in the file's
            // place has to be named as such and not as a size error.
            FileSizeLimit limit(1000);
            error = errorOf([&] { FileSystem::writeAtomic(path, QByteArray(5000, 'x')); });
        }
        EXPECT_TRUE(error.contains(path)) << c.what << ": " << error.toStdString();
        // One line for a report, naming the file.
        const QStringList logged = log.warnings("pastrel.files");
        // Exactly one warning is expected: none would leave the failure out of a report, and two
        // would make one failure look like several.
        EXPECT_EQ(logged.size(), 1) << c.what << ": " << log.dump();
        EXPECT_TRUE(!logged.isEmpty() && logged[0].contains(path)) << c.what << ": " << log.dump();
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.cause))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(entries(dir.path()), before) << c.what;
    }

    // Root is not held back by permission bits, so as root the write would succeed and the check
    // would mean nothing.
    if (geteuid() != 0) {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString error = errorOf([&] { FileSystem::writeAtomic(dir.filePath("pttxt1.dat"), "x"); });
        EXPECT_TRUE(error.contains(QStringLiteral(u"アクセスが拒否されました"))) << error.toStdString();
        // Write permission is given back so that QTemporaryDir can delete anything still inside.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(FileSystem, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsPermissions)
{
    QTemporaryDir dir;
    // 0666 without the bits of 027 is 0640, the mode expected below. The old mask is restored
    // before the check, because a umask left behind would affect the tests that follow.
    const mode_t oldMask = ::umask(027);
    FileSystem::writeAtomic(dir.filePath("new"), "x");
    ::umask(oldMask);
    EXPECT_EQ(modeOf(dir.filePath("new")) & 0777, 0640u);

    // Under a common umask of 022 a new file would get 0644, so 0600 and 0660 survive only if the
    // former file's mode is carried over to its replacement.
    for (const mode_t mode : {0600u, 0644u, 0660u}) {
        // Base 8 puts the mode into the name as it is usually written, such as kept600.
        const QString path = dir.filePath(QStringLiteral("kept%1").arg(mode, 0, 8));
        putBytes(path, "old");
        ::chmod(QFile::encodeName(path).constData(), mode);
        FileSystem::writeAtomic(path, "new");
        EXPECT_EQ(modeOf(path) & 0777, mode);
        EXPECT_EQ(FileSystem::readAll(path), "new");
    }
}

TEST(FileSystem, ALinkIsReplacedOrRemovedAsALink)
{
    QTemporaryDir dir, elsewhere;
    const QString target = elsewhere.filePath("notes.txt");
    putBytes(target, "notes");
    ::chmod(QFile::encodeName(target).constData(), 0600);
    const QString link = dir.filePath("pttxt1.dat");

    ASSERT_TRUE(QFile::link(target, link));
    FileSystem::writeAtomic(link, "memory");
    // modeOf does not follow links, so this holds only if the link itself has been replaced by an
    // ordinary file.
    EXPECT_TRUE(S_ISREG(modeOf(link)));
    EXPECT_EQ(bytesOf(link), "memory");
    EXPECT_EQ(bytesOf(target), "notes");
    // Carrying permissions over must not reach through the link either: the target keeps its 0600.
    EXPECT_EQ(modeOf(target) & 0777, 0600u);

    // The path now holds an ordinary file, and QFile::link fails when the name is already taken.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(target, link));
    FileSystem::removeFile(link);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(target), "notes");
}

TEST(FileSystem, RemoveLeavesWhatIsNoFileAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // With a file inside, a removal that went through the folder's contents would show as a loss.
    putBytes(folder + "/inside", "kept");
    EXPECT_TRUE(errorOf([&] { FileSystem::removeFile(folder); }).contains(QStringLiteral(u"フォルダのため、削除しませんでした")));
    EXPECT_EQ(bytesOf(folder + "/inside"), "kept");

    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(FileSystem::removeFile(fifo), PlatformError);
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));

    const QString path = dir.filePath(QStringLiteral("f"));
    FileSystem::writeAtomic(path, "x");
    FileSystem::removeFile(path);
    EXPECT_FALSE(FileSystem::exists(path));
    // Removing what is already gone counts as done, and so does a path whose parent folder is
    // missing.
    EXPECT_NO_THROW(FileSystem::removeFile(path));
    EXPECT_NO_THROW(FileSystem::removeFile(dir.filePath(QStringLiteral("missing/f"))));
    // A dangling link is removed too.
    QFile::link(dir.filePath(QStringLiteral("gone")), path);
    FileSystem::removeFile(path);
    // Asks about the link itself: QFileInfo::exists is false for a dangling link whether or not it
    // is still there.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

TEST(FileSystem, ReadFailuresThrow)
{
    QTemporaryDir dir;
    // Unlike removeFile, which accepts a missing file, readAll throws for one, so callers can tell
    // it from an empty file.
    EXPECT_TRUE(errorOf([&] { FileSystem::readAll(dir.filePath(QStringLiteral("missing"))); })
                    .contains(QStringLiteral(u"ファイルまたはフォルダが見つかりません")));
    // Reading this file at its start fails even for root.
    EXPECT_THROW(FileSystem::readAll(QStringLiteral("/proc/self/mem")), PlatformError);
}

// What failed is logged once with its path and the system's reason; a missing file, which
// callers ask about as a matter of course, is not.
TEST(FileSystem, FailuresOtherThanAMissingFileAreLoggedOnce)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkdir(folder);
    const QString file = dir.filePath(QStringLiteral("file"));
    putBytes(file, "a file");
    const struct {
        const char* what;
        QString path; // named in the line
        std::function<void()> act;
        int lines;
    } cases[] = {
        {"a read that fails", QStringLiteral("/proc/self/mem"), [] { FileSystem::readAll(QStringLiteral("/proc/self/mem")); }, 1},
        {"a folder read", folder, [&] { FileSystem::readAll(folder); }, 1},
        {"a folder removed", folder, [&] { FileSystem::removeFile(folder); }, 1},
        {"a folder synced that is a file", file, [&] { FileSystem::syncFolder(file); }, 1},
        {"a folder made beneath a file", file, [&] { EXPECT_FALSE(FileSystem::makePrivateFolder(file + "/sub")); }, 1},
        {"a missing file read", dir.filePath("missing"), [&] { FileSystem::readAll(dir.filePath("missing")); }, 0},
        {"a missing file removed", dir.filePath("missing"), [&] { FileSystem::removeFile(dir.filePath("missing")); }, 0},
    };
    for (const auto& c : cases) {
        // A new capture for each row keeps the lines of earlier rows out of the count.
        LogCapture log;
        // Whether the call throws is not the point here; only the log is judged, and some rows,
        // such as the removal of a missing file, do not throw.
        try {
            c.act();
        } catch (const PlatformError&) {
        }
        const QStringList logged = log.warnings("pastrel.files");
        EXPECT_EQ(logged.size(), c.lines) << c.what << ": " << log.dump();
        if (c.lines)
            EXPECT_TRUE(!logged.isEmpty() && logged[0].contains(c.path)) << c.what << ": " << log.dump();
    }
}

TEST(FileSystem, NothingIsLoggedUnlessTheRulesAskForIt)
{
    QTemporaryDir dir;
    QDir().mkdir(dir.filePath(QStringLiteral("pttxt1.dat")));
    // The braces matter: with parentheses this would declare a function. The same kind of failure
    // gives one warning under a default capture, as in WriteFailuresNameTheFileAndTheCause; here
    // it still throws but logs nothing.
    LogCapture log{QString()};
    EXPECT_THROW(FileSystem::writeAtomic(dir.filePath(QStringLiteral("pttxt1.dat")), "x"), PlatformError);
    EXPECT_TRUE(log.lines().isEmpty()) << log.dump();
}
} // namespace
