// The real program, installed into a writable prefix and copied as a build folder, each run
// with a private home: where its memories go follows the layout alone, never whether the
// program folder can be written (here both can).
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {
// Memory files anywhere below the folder.
QStringList memoryFilesIn(const QString& folder)
{
    QStringList found;
    // One digit and nothing after the extension: pttxt0.dat and ptbmp2.bmp match, pttxt10.dat does
    // not. Kind and extension are not tied together, so pttxt1.bmp would count as well.
    const QRegularExpression memory(QStringLiteral("^pt(txt|bmp|wmf)\\d\\.(dat|bmp|wmf)$"));
    // Hidden is needed for the search to enter folders such as .local and .config in the private
    // home.
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (memory.match(QFileInfo(path).fileName()).hasMatch())
            found << path;
    }
    return found;
}

unsigned modeOf(const QString& path)
{
    struct stat st {};
    // Keeps the permission bits with setuid, setgid and sticky. A path that cannot be read gives
    // 0, which never equals the 0700 expected below, so a missing folder fails the check.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}
} // namespace

TEST(MemoryFolder, InstalledProgramKeepsMemoriesInTheUsersDataFolderABuildCopyBesideItself)
{
    PASTREL_SKIP_WITHOUT_DESKTOP();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    int code = 0;
    const QString out = RunTool(QStringLiteral(PASTREL_CMAKE), {QStringLiteral("--install"), QStringLiteral(PASTREL_BUILD_DIR),
                                                             QStringLiteral("--prefix"), prefix}, &code, 120000);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QString buildCopy = dir.filePath(QStringLiteral("portable"));
    ASSERT_TRUE(CopyProgramFolder(QStringLiteral(PASTREL_EXE), buildCopy));

    // For the installed program the two paths differ: it is started through prefix/bin but lies in
    // prefix/lib/pastrel, and that second folder is the one searched for stray memories.
    const struct {
        const char* what;
        QString start;      // what the user starts
        QString programDir; // where the program lies
        bool inDataFolder;
    } cases[] = {
        {"installed", prefix + QStringLiteral("/bin/pastrel"), prefix + QStringLiteral("/lib/pastrel"), true},
        {"build folder copy", buildCopy + QStringLiteral("/pastrel"), buildCopy, false},
    };
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bool becomes a number, giving home-1 for the installed program and home-0 for the
        // copy, so neither case sees files left by the other.
        const QString home = dir.filePath(QStringLiteral("home-%1").arg(c.inDataFolder));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/run")));
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        // With the clipboard option on, the clipboard's text at exit becomes a memory file.
        putBytes(home + QStringLiteral("/.config/Pastrel/Pastrel.ini"), "[Settei]\nTitleLogo=1\nPastrel=1\n");
        const QString dataFolder = home + QStringLiteral("/.local/share/Pastrel/Pastrel");

        QProcess program;
        ASSERT_TRUE(StartProgram(program, c.start, PrivateHomeEnvironment(home), 10000));
        ASSERT_TRUE(waitFor([&] { return !desktop::Current().windowsOf(program.processId()).isEmpty(); }, 30000)) << "no window";
        // A window can be listed before the program has finished starting, so it gets a moment
        // before the clipboard changes.
        QThread::msleep(300);
        const QByteArray text = QStringLiteral(u"誰のメモリ").toUtf8();
        xclip->offer(text);
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 15000));
        // A process that died from the signal itself would report CrashExit; NormalExit shows that
        // the program took SIGTERM and closed in its own way.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);

        const QString kept = (c.inDataFolder ? dataFolder : c.programDir) + QStringLiteral("/pttxt0.dat");
        // The memory file ends with a line end the clipboard text did not have: the five
        // characters offered are 15 bytes in UTF-8, the file is 17.
        EXPECT_EQ(bytesOf(kept), text + "\r\n") << kept.toStdString();
        if (c.inDataFolder) {
            // The paths found are joined into one string, so a failure prints where the stray
            // files lie instead of only a count.
            EXPECT_EQ(memoryFilesIn(c.programDir).join(u' ').toStdString(), "") << "memories in the shared program folder";
            // Checks the data folder and the two levels above it. The test creates none of them
            // here, only run and .config, and each has to be open to its owner alone.
            for (const QString& d : {dataFolder, QFileInfo(dataFolder).path(), home + QStringLiteral("/.local/share")})
                EXPECT_EQ(modeOf(d), 0700u) << d.toStdString();
        } else {
            // The whole home is searched, not just the data folder, so a memory written anywhere
            // in it fails the portable case.
            EXPECT_EQ(memoryFilesIn(home).join(u' ').toStdString(), "") << "memories in the home of a portable copy";
        }
    }
}
