#include "app/Environment.h"

#include "core/SkipReport.h"
#include "memory/MemoryFiles.h"
#include "platform/FileSystem.h"
#include "platform/Logging.h"
#include "platform/PathStyle.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace {
// Memories that an earlier version kept in the installed program's folder, the user's own
// files there, are copied into the data folder the first time it is made, so that none goes
// out of sight. The files stay where they are; one that cannot be copied stays only there.
void copyOwnMemories(const QString& from, const QString& to)
{
    for (ClipFormat format : {kText, kBitmap, kMetafile}) {
        for (int n = 0; n <= 9; ++n) {
            const QString name = MemoryFileName(format, n);
            if (!FileSystem::isPresent(from + name) || !FileSystem::isOwnFile(from + name))
                continue;
            try {
                FileSystem::writeAtomic(to + name, FileSystem::readAll(from + name));
            } catch (const std::exception& e) {
                qCWarning(lcApp).noquote() << "Could not copy a memory file into the data folder, it stays only in"
                                           << from + name << ":" << SkipReport::textOf(e);
            }
        }
    }
}
} // namespace

Folders FindFolders(const QString& programDir, const QString& userDataDir)
{
    Folders f;
    f.AppDir = PathStyle::native().withSeparator(QDir::cleanPath(programDir));
    f.WindowsDir = f.AppDir;
    f.SystemDir = f.AppDir;
    f.MemoryDir = f.AppDir;
    // Decided by the layout, not by who runs it: root can write into an installed folder too.
    const bool installed = FileSystem::isPresent(f.AppDir + QString::fromUtf16(kInstalledMarker));
    if ((installed || !FileSystem::isWritableDir(f.AppDir)) && !userDataDir.isEmpty()) {
        const bool first = !QFileInfo(userDataDir).exists();
        // A folder that cannot be made shows when the memories are saved, with the files' names.
        const bool made = FileSystem::makePrivateFolder(userDataDir);
        if (!made)
            qCWarning(lcApp).noquote() << "Cannot make the data folder for the memories:" << userDataDir;
        f.MemoryDir = PathStyle::native().withSeparator(QDir::cleanPath(userDataDir));
        if (installed && first && made)
            copyOwnMemories(f.AppDir, f.MemoryDir);
    }
    return f;
}

QString NoJapaneseFontMessage()
{
    return QStringLiteral("No installed font can show Japanese, so Pastrel's menus and texts show as boxes.\n"
                          "Install the Japanese fonts, on Debian or Ubuntu with\n\n"
                          "    sudo apt-get install fonts-ipafont-gothic fonts-ipafont-mincho\n\n"
                          "and start Pastrel again.");
}

QString MissingTabControlMessage(const QString& systemDir)
{
    return QStringLiteral(u"ｶｽﾀﾑ ｺﾝﾄﾛｰﾙ「") + systemDir + QString::fromUtf16(kTabControlFile)
        + QStringLiteral(u"」が見つかりません。\nテキストを参考に入手してください。\n"
                         u"なお、このｺﾝﾄﾛｰﾙがないと「サウンドの設定」が使用できません。");
}
