/*
 * Maps a reader error to the fixed Japanese sentence shown to the user. Several causes may share a
 * sentence where the user could do nothing different about them.
 */
#include "picture/wmf/WmfError.h"

QString wmfErrorText(WmfError error)
{
    switch (error) {
    case WmfError::NotMetafile:
        return QStringLiteral(u"メタファイルではありません。");
    case WmfError::HeaderTruncated:
        return QStringLiteral(u"メタファイルのヘッダーが不完全です。");
    case WmfError::BadHeader:
        return QStringLiteral(u"メタファイルの形式が正しくありません。");
    case WmfError::BadBoundingBox:
        return QStringLiteral(u"メタファイルの大きさが正しくありません。");
    case WmfError::NoExtent:
        return QStringLiteral(u"メタファイルの大きさがわかりません。");
    // Both mean a damaged record to the user; the two codes stay apart for callers.
    case WmfError::RecordTooShort:
    case WmfError::RecordTruncated:
        return QStringLiteral(u"メタファイルのレコードが壊れています。");
    case WmfError::RecordBeyondEnd:
        return QStringLiteral(u"メタファイルが途中で切れています。");
    case WmfError::ObjectIndex:
        return QStringLiteral(u"メタファイルのオブジェクト番号が正しくありません。");
    case WmfError::ObjectTableFull:
        return QStringLiteral(u"メタファイルのオブジェクトが多すぎます。");
    case WmfError::BadBitmap:
        return QStringLiteral(u"メタファイルの中のビットマップが壊れています。");
    case WmfError::BitmapTooLarge:
        return QStringLiteral(u"メタファイルの中のビットマップが大きすぎます。");
    case WmfError::RegionTooLarge:
        return QStringLiteral(u"メタファイルの中の領域が大きすぎます。");
    case WmfError::TooManySavedStates:
        return QStringLiteral(u"メタファイルの描画状態の保存が多すぎます。");
    }
    // Reached just for a value outside the enum. With no default label, a compiler can warn when a
    // new error lacks its text.
    return QStringLiteral(u"メタファイルを読み込めません。");
}
