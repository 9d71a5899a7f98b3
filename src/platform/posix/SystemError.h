#pragma once

#include <QString>

// The system's error numbers as texts for the user: what went wrong, in words a user can act on.
namespace SystemError {
// The cause alone, e.g. "ディスクに空きがありません"; unknown numbers give the system's own text.
QString reason(int errnum);
// What failed, then its cause: message(u"ファイル「/a/pttxt1.dat」に書き込めません", ENOSPC) gives
// "ファイル「/a/pttxt1.dat」に書き込めません。ディスクに空きがありません。"
QString message(const QString& whatFailed, int errnum);
} // namespace SystemError
