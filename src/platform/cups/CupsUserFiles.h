#pragma once

// The print library reads the user's ~/.cups/lpoptions and client.conf with a plain blocking
// open whenever printers are listed, so a FIFO put there would freeze the window for good.
// It takes the home folder once per thread, the first time the thread calls it; guard() has
// the calling thread's first call see a private folder of this program's instead, which
// holds copies of those files made without waiting and only of ordinary files (a FIFO, device
// or folder there counts as no file, as it does for the program's own reader).
#include <QString>

namespace CupsUserFiles {
// On the thread that uses the print library (the window's), before its first call into it:
// sets up the private folder once, then brings the copies up to date. Never fails: without a
// private folder the library reads the user's own files, and a file there that is not an
// ordinary one is then reported by refresh().
void guard() noexcept;
// Brings the copies up to date (after the user's file was rewritten, or before printers are
// listed). Throws PlatformError when the print library reads the user's own files and one of
// them is not an ordinary file: listing printers would wait for it for good.
void refresh();
// What is at path when it is there but no ordinary file (links followed): "名前付きパイプ",
// "フォルダ", "デバイス", ...; empty for an ordinary file or nothing.
QString notAFile(const QString& path);
// The private folder the library takes as the home folder, or empty when there is none.
QString folder();
} // namespace CupsUserFiles
