#include "platform/cups/CupsUserFiles.h"

#include "platform/FileSystem.h"
#include "platform/Logging.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CupsUserFiles {
namespace {
// What the print library reads from ~/.cups for a client.
const char* const kCopied[] = {"lpoptions", "client.conf"};
// Kept there by the library for encrypted connections: linked, not copied.
const char kLinked[] = "ssl";

QString userFolder() { return QDir::homePath() + QStringLiteral("/.cups"); }

struct State {
    bool setUp = false;
    QString folder; // empty: the library reads the user's own files
    ~State()
    {
        if (folder.isEmpty())
            return;
        // Only what this program put there.
        const QDir cups(folder + QStringLiteral("/.cups"));
        for (const char* name : kCopied)
            ::unlink(QFile::encodeName(cups.filePath(QLatin1String(name))).constData());
        ::unlink(QFile::encodeName(cups.filePath(QLatin1String(kLinked))).constData());
        ::rmdir(QFile::encodeName(cups.path()).constData());
        ::rmdir(QFile::encodeName(folder).constData());
    }
};

State& state()
{
    static State s;
    return s;
}

void copyIn(const QString& folder)
{
    const QDir from(userFolder()), to(folder + QStringLiteral("/.cups"));
    for (const char* name : kCopied) {
        const QString target = to.filePath(QLatin1String(name));
        try {
            // A link is followed (a linked lpoptions is the user's file); a FIFO, device or
            // folder is refused without waiting, and counts as no file.
            const QByteArray bytes = FileSystem::readAll(from.filePath(QLatin1String(name)), nullptr, FileSystem::Links::Follow);
            FileSystem::writeAtomic(target, bytes, FileSystem::FolderSync::Later);
        } catch (const PlatformError& e) {
            if (QFileInfo::exists(from.filePath(QLatin1String(name))))
                qCWarning(lcPrint).noquote() << "The printing library does not see" << from.filePath(QLatin1String(name))
                                             << ":" << e.text();
            try {
                FileSystem::removeFile(target);
            } catch (const PlatformError&) {
            }
        }
    }
    const QString ssl = to.filePath(QLatin1String(kLinked));
    if (QFileInfo(from.filePath(QLatin1String(kLinked))).isDir() && !QFileInfo(ssl).isSymLink())
        ::symlink(QFile::encodeName(from.filePath(QLatin1String(kLinked))).constData(), QFile::encodeName(ssl).constData());
}

void setUp()
{
    State& s = state();
    if (s.setUp)
        return;
    s.setUp = true;
    void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return; // no print library, nothing that reads the files
    using Call = int (*)();
    const auto firstCall = reinterpret_cast<Call>(::dlsym(library, "cupsLastError"));
    if (!firstCall)
        return;
    // The user's own runtime folder where there is one (emptied at logout), else the
    // temporary folder; either way a folder only its owner can enter.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    QByteArray name = QFile::encodeName(base + QStringLiteral("/pastrel-cups-XXXXXX"));
    if (!::mkdtemp(name.data()))
        return;
    const QString folder = QFile::decodeName(name);
    if (::mkdir(QFile::encodeName(folder + QStringLiteral("/.cups")).constData(), 0700) != 0) {
        ::rmdir(name.constData());
        return;
    }
    copyIn(folder);

    // The library keeps HOME as it finds it at the thread's first call (a call without any
    // other effect): that call sees the private folder, everything else the user's home.
    // Only HOME's value changes, for that one call.
    const bool hadHome = qEnvironmentVariableIsSet("HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", name);
    firstCall();
    if (hadHome)
        qputenv("HOME", home);
    else
        qunsetenv("HOME");
    s.folder = folder;
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral(u"名前付きパイプ");
    if (S_ISDIR(mode))
        return QStringLiteral(u"フォルダ");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral(u"デバイス");
    return QStringLiteral(u"特殊なファイル");
}
} // namespace

void guard() noexcept
{
    try {
        setUp();
        if (!state().folder.isEmpty())
            copyIn(state().folder);
    } catch (...) {
        // Never a reason not to print: the library then reads the user's own files.
    }
}

void refresh()
{
    setUp();
    const State& s = state();
    if (!s.folder.isEmpty()) {
        copyIn(s.folder);
        return;
    }
    for (const char* name : kCopied) {
        const QString path = userFolder() + u'/' + QLatin1String(name);
        const QString kind = notAFile(path);
        if (!kind.isEmpty())
            throw PlatformError(QStringLiteral(u"「%1」はファイルではなく%2のため、プリンタの一覧を読めません。").arg(path, kind));
    }
}

QString notAFile(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return kindOf(st.st_mode);
}

QString folder() { return state().folder; }
} // namespace CupsUserFiles
