/*
 * Turns errno values into Japanese text: reason picks a fixed phrase or falls back on the system's
 * own, and message joins that to what failed. The number comes in as an argument, so later calls
 * that change errno do not matter.
 */
#include "platform/posix/SystemError.h"

#include <cerrno>
#include <cstring>

namespace SystemError {

QString reason(int errnum)
{
    switch (errnum) {
    case ENOSPC: return QStringLiteral(u"ディスクに空きがありません");
    case EDQUOT: return QStringLiteral(u"ディスクの割り当て容量を超えました");
    case EACCES:
    case EPERM: return QStringLiteral(u"アクセスが拒否されました");
    case EROFS: return QStringLiteral(u"読み取り専用のディスクです");
    case EIO: return QStringLiteral(u"ディスクの読み書きでエラーが起きました");
    case ENOENT: return QStringLiteral(u"ファイルまたはフォルダが見つかりません");
    case ENAMETOOLONG: return QStringLiteral(u"ファイル名が長すぎます");
    case ELOOP: return QStringLiteral(u"シンボリックリンクをたどれません");
    case EISDIR: return QStringLiteral(u"ファイルではなくフォルダです");
    case ENOTDIR: return QStringLiteral(u"パスの途中にフォルダではないものがあります");
    case EMFILE:
    case ENFILE: return QStringLiteral(u"開いているファイルが多すぎます");
    case EFBIG: return QStringLiteral(u"ファイルが大きすぎます");
    case ENOMEM: return QStringLiteral(u"メモリが足りません");
    }
    char buf[256];
    // The GNU strerror_r returns its text, which need not be in buf.
    const char* text = strerror_r(errnum, buf, sizeof buf);
    // The number stays in the text so that an unlisted error can still be told apart.
    return QStringLiteral(u"%1（エラー番号 %2）").arg(QString::fromLocal8Bit(text)).arg(errnum);
}

QString message(const QString& whatFailed, int errnum)
{
    // One arg call with both texts fills the places in a single pass, so a "%2" inside a file name
    // stays as it is; chained calls would replace it.
    return QStringLiteral(u"%1。%2。").arg(whatFailed, reason(errnum));
}

} // namespace SystemError
