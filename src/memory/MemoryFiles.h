#pragma once

#include "picture/Picture.h"
#include "platform/ClipFormat.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class ClipboardService;
class MemoryBank;
class SkipReport;

// The memories' files in dir: pttxt1.dat .. pttxt9.dat, ptbmp1.bmp .., ptwmf1.wmf .., and with
// the clipboard option the clipboard's own pttxt0.dat, ptbmp0.bmp and ptwmf0.wmf.
// Every step runs through the report: a failing file is skipped and the rest go on; the
// caller shows the report afterwards. Files are read, decoded and encoded side by side on the
// global thread pool, but the clipboard, the bank and the report are used only on the calling
// thread, in the order of the steps, and files are written and deleted one after another.

// The file of memory n (1..9) of a format; n 0 is the clipboard's.
QString MemoryFileName(ClipFormat format, int n);

// The clipboard files read at start while they wait to go back onto the clipboard.
struct KeptClipboard {
    std::optional<QString> text;
    Picture bitmap;
    Picture metafile;
};

// Reads the files into the (empty) bank; with the option, clears the clipboard and puts the
// clipboard files back onto it, or, given later, reads them into later for RestoreClipboard
// and leaves the clipboard alone. Only ordinary files are read: a link, FIFO, device or
// folder of a memory file's name counts as no file.
void LoadMemoryFiles(const QString& dir, bool pastrelOption, ClipboardService& clipboard, MemoryBank& bank,
                     SkipReport& report, KeptClipboard* later = nullptr);

// Clears the clipboard and puts the kept content on it, then checks that the clipboard holds
// it; each step through the report.
void RestoreClipboard(ClipboardService& clipboard, const KeptClipboard& kept, SkipReport& report);

// Writes every non-empty memory to its file and deletes the files of empty ones; with the
// option the same for the clipboard's content. Text that its owner marks secret is not stored.
// A file that was there at start but could not be read stays as it is unless its memory was
// filled or emptied since (for a clipboard file: unless the clipboard holds its format now).
// A memory unchanged since it was loaded keeps its file byte for byte. Every file is replaced
// atomically, so a failed write leaves the former file whole; a link in a file's place is
// replaced or removed as a link, and a folder, FIFO or device there is left alone and reported.
void SaveMemoryFiles(const QString& dir, bool pastrelOption, ClipboardService& clipboard, const MemoryBank& bank,
                     SkipReport& report);

// The file forms on their own. Readers throw PlatformError on bytes they cannot take.
// Text: the text in the system code page and one CR LF; reading takes that CR LF off again.
QByteArray TextFileBytes(const QString& text);
QString TextFromFileBytes(const QByteArray& bytes);
// Bitmaps as BMP, metafiles as placeable WMF.
QByteArray PictureFileBytes(const Picture& picture);
Picture BitmapFromFileBytes(const QByteArray& bytes);
Picture MetafileFromFileBytes(const QByteArray& bytes);
// A plain BMP (24-bit, or 32-bit without or with the usual alpha mask, rows either way up) read
// straight from its rows into the image the image reader would give; none for every other BMP,
// which BitmapFromFileBytes leaves to the image reader.
std::optional<QImage> PlainBmpImage(const QByteArray& bytes);
