/*
 * Checks how an errno value becomes Japanese text for the user: common causes have fixed wording,
 * others fall back to the system's own text, and a full message joins the failed action with its
 * cause.
 */
#include "platform/posix/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {
TEST(SystemError, CausesInWords)
{
    const struct {
        int errnum;
        const char16_t* text;
    } cases[] = {
        {ENOSPC, u"ディスクに空きがありません"},
        {EDQUOT, u"ディスクの割り当て容量を超えました"},
        {EACCES, u"アクセスが拒否されました"},
        {EPERM, u"アクセスが拒否されました"},
        {EROFS, u"読み取り専用のディスクです"},
        {EIO, u"ディスクの読み書きでエラーが起きました"},
        {ENOENT, u"ファイルまたはフォルダが見つかりません"},
        {ENAMETOOLONG, u"ファイル名が長すぎます"},
        {ELOOP, u"シンボリックリンクをたどれません"},
        {EISDIR, u"ファイルではなくフォルダです"},
        {ENOTDIR, u"パスの途中にフォルダではないものがあります"},
        {EMFILE, u"開いているファイルが多すぎます"},
        {ENFILE, u"開いているファイルが多すぎます"},
        {EFBIG, u"ファイルが大きすぎます"},
    };
    // EACCES and EPERM share one text, as do EMFILE and ENFILE; strerror in the failure output
    // tells which number was meant.
    for (const auto& c : cases)
        EXPECT_EQ(SystemError::reason(c.errnum), QString::fromUtf16(c.text)) << std::strerror(c.errnum);
}

TEST(SystemError, OtherNumbersGiveTheSystemsTextAndTheNumber)
{
    // EXDEV is not among the worded causes above, so it takes the fallback.
    const QString text = SystemError::reason(EXDEV);
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(EXDEV)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(EXDEV))) << text.toStdString();
}

TEST(SystemError, TheMessageSaysWhatFailedThenWhy)
{
    // The caller passes the first sentence without its full stop; message adds one after each
    // part.
    EXPECT_EQ(SystemError::message(QStringLiteral(u"ファイル「/path/pttxt1.dat」に書き込めません"), ENOSPC),
              QStringLiteral(u"ファイル「/path/pttxt1.dat」に書き込めません。ディスクに空きがありません。"));
}
} // namespace
