#include "app/Environment.h"

#include "platform/FileSystem.h"
#include "platform/PathStyle.h"

#include <QDir>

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
        // A folder that cannot be made shows when the memories are saved, with the files' names.
        FileSystem::makePrivateFolder(userDataDir);
        f.MemoryDir = PathStyle::native().withSeparator(QDir::cleanPath(userDataDir));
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
