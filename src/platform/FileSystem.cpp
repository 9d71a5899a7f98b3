/*
 * Wraps Qt's file classes so that a failed read, write or removal becomes a PlatformError with the
 * path and Qt's reason, while the yes-or-no questions just answer false. Each call stands alone
 * and keeps no state.
 */
#include "platform/FileSystem.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace FileSystem {

bool isPresent(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral(u"ファイル「%1」を開けません。(%2)").arg(path, f.errorString()));
    QByteArray data = f.readAll();
    // readAll() returns whatever it got before a failure, so only error() tells a cut-off read
    // from a complete one.
    if (f.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral(u"ファイル「%1」を読み込めません。(%2)").arg(path, f.errorString()));
    return data;
}

void writeAtomic(const QString& path, const QByteArray& data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw PlatformError(QStringLiteral(u"ファイル「%1」に書き込めません。(%2)").arg(path, f.errorString()));
    if (f.write(data) != data.size()) {
        // Taken before cancelWriting(), so the message gives the cause of the failed write.
        const QString why = f.errorString();
        f.cancelWriting();
        throw PlatformError(QStringLiteral(u"ファイル「%1」に書き込めません。(%2)").arg(path, why));
    }
    if (!f.commit())
        throw PlatformError(QStringLiteral(u"ファイル「%1」に書き込めません。(%2)").arg(path, f.errorString()));
}

void removeFile(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; isSymLink() lets that link be
    // removed too.
    if (!info.exists() && !info.isSymLink())
        return;
    QFile f(path);
    if (!f.remove())
        throw PlatformError(QStringLiteral(u"ファイル「%1」を削除できません。(%2)").arg(path, f.errorString()));
}

bool isWritableDir(const QString& dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    // Creates a real file, which the destructor deletes again.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".pastrel-probe-XXXXXX")));
    return probe.open();
}

} // namespace FileSystem
