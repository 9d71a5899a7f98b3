#include "memory/MemoryFiles.h"

#include "core/MemoryBank.h"
#include "platform/ClipboardService.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/SkipReport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStringDecoder>
#include <QtEndian>

#include <optional>

namespace {
constexpr char kCrLf[] = "\r\n";
// The system code page. Qt takes it to be UTF-8 on Unix, and its UTF-8 decoder writes straight
// into the text, where the system one (Qt 6.4) makes a whole second copy of a large text.
#ifdef Q_OS_WIN
constexpr auto kCodePage = QStringConverter::System;
#else
constexpr auto kCodePage = QStringConverter::Utf8;
#endif

QString pathOf(const QString& dir, ClipFormat format, int n) { return QDir(dir).filePath(MemoryFileName(format, n)); }

quint16 u16(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); }
quint32 u32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); }
qint32 s32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<qint32>(d.constData() + at); }

[[noreturn]] void damaged(const QString& why)
{
    throw PlatformError(QStringLiteral(u"ビットマップを読み込めません。(%1)").arg(why));
}

// The image reader fills a short file's missing rows with whatever it likes; a memory must come
// back whole or not at all, so the headers are checked against the file's length first.
void checkBmp(const QByteArray& d)
{
    constexpr qsizetype kFileHeader = 14;
    if (d.size() < kFileHeader + 12 || d[0] != 'B' || d[1] != 'M')
        damaged(QStringLiteral(u"BMP 形式ではありません"));
    const quint32 offBits = u32(d, 10);
    const quint32 dibSize = u32(d, 14);
    qint64 width, height;
    int bpp;
    quint32 compression = 0, sizeImage = 0;
    if (dibSize == 12) {
        width = u16(d, 18);
        height = u16(d, 20);
        bpp = u16(d, 24);
    } else if (dibSize >= 40 && dibSize <= 1024) {
        if (d.size() < kFileHeader + 40)
            damaged(QStringLiteral(u"ヘッダーが不完全です"));
        width = s32(d, 18);
        height = s32(d, 22);
        bpp = u16(d, 28);
        compression = u32(d, 30);
        sizeImage = u32(d, 34);
    } else {
        damaged(QStringLiteral(u"ヘッダーが正しくありません"));
    }
    if (d.size() < qint64(kFileHeader) + dibSize)
        damaged(QStringLiteral(u"ヘッダーが不完全です"));
    if (width <= 0 || height == 0)
        damaged(QStringLiteral(u"大きさが正しくありません"));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        damaged(QStringLiteral(u"色数が正しくありません"));
    if (offBits < kFileHeader + dibSize || offBits > d.size())
        damaged(QStringLiteral(u"画素の位置が正しくありません"));
    const qint64 rows = height < 0 ? -height : height;
    const qint64 available = d.size() - qint64(offBits);
    switch (compression) {
    case 0:  // plain rows
    case 3:  // bit fields
    case 6: { // bit fields with alpha
        const qint64 stride = (width * bpp + 31) / 32 * 4;
        // Compared by division: a huge width times a huge height overflows 64 bits.
        if (rows > available / stride)
            damaged(QStringLiteral(u"ファイルが途中で切れています"));
        break;
    }
    case 1:
    case 2: // run-length: the stated size must be there
        if (sizeImage > available)
            damaged(QStringLiteral(u"ファイルが途中で切れています"));
        break;
    default:
        break; // the reader refuses what it does not know
    }
}

Picture readPicture(const QString& path, ClipFormat format, MemoryBank::Stamp* stamp = nullptr)
{
    const QByteArray bytes = FileSystem::readAll(path, stamp);
    try {
        return format == kBitmap ? BitmapFromFileBytes(bytes) : MetafileFromFileBytes(bytes);
    } catch (const PlatformError& e) {
        throw PlatformError(QStringLiteral(u"ファイル「%1」: %2").arg(path, e.text()));
    }
}

QString readText(const QString& path, MemoryBank::Stamp* stamp = nullptr)
{
    // The bytes go as soon as they are decoded: only they and the text are held at once.
    return TextFromFileBytes(FileSystem::readAll(path, stamp));
}

// A memory unchanged since it was loaded keeps its file as it is: bytes the code page cannot
// take come back as they were, and an exit with many full memories writes nothing. A file that
// another copy of the program has rewritten meanwhile gets ours, as any other file would.
bool keepsItsFile(const MemoryBank& bank, ClipFormat f, int n, const QString& path)
{
    const MemoryBank::Stamp& stamp = bank.loadedFrom(f, n);
    return stamp && FileSystem::stampOf(path) == stamp;
}

// The image in straight ARGB32 when one of its pixels is not fully opaque. Asked of the pixels:
// an image may have a format with alpha (a pasted PNG often has) and every pixel opaque.
std::optional<QImage> translucentPixels(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return std::nullopt;
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return argb;
    }
    return std::nullopt;
}

// A 32-bit BMP with a BITMAPV5HEADER: BI_BITFIELDS with an alpha mask, straight (not
// premultiplied) alpha, rows bottom-up: the form Windows' own DIBV5 clipboard format has. Qt
// reads it back as ARGB32; ImageMagick and gdk-pixbuf (so GTK programs) read its alpha too.
QByteArray bmp32WithAlpha(const QImage& argb)
{
    constexpr quint32 kFileHeader = 14, kV5Header = 124;
    constexpr quint32 kBitFields = 3;
    constexpr quint32 kSRgb = 0x73524742; // 'sRGB'
    constexpr quint32 kGmImages = 4;      // LCS_GM_IMAGES
    const quint32 w = quint32(argb.width()), h = quint32(argb.height());
    const quint64 pixelBytes = quint64(w) * h * 4;
    if (pixelBytes > 0xFFFFFFFFu - kFileHeader - kV5Header)
        throw PlatformError(QStringLiteral(u"ビットマップが大きすぎて保存できません。"));
    const quint32 offBits = kFileHeader + kV5Header;
    QByteArray d;
    d.reserve(qsizetype(offBits + pixelBytes));
    const auto put16 = [&d](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        d.append(b, 2);
    };
    const auto put32 = [&d](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        d.append(b, 4);
    };
    d.append("BM", 2);
    put32(quint32(offBits + pixelBytes));
    put32(0); // reserved
    put32(offBits);
    put32(kV5Header);
    put32(w);
    put32(h); // positive: bottom-up, as every reader takes it
    put16(1); // planes
    put16(32);
    put32(kBitFields);
    put32(quint32(pixelBytes));
    put32(quint32(argb.dotsPerMeterX()));
    put32(quint32(argb.dotsPerMeterY()));
    put32(0); // colours used
    put32(0); // important colours
    put32(0x00FF0000u); // red
    put32(0x0000FF00u); // green
    put32(0x000000FFu); // blue
    put32(0xFF000000u); // alpha
    put32(kSRgb);
    for (int i = 0; i < 9 + 3; ++i) // end points and gamma, unused with sRGB
        put32(0);
    put32(kGmImages);
    put32(0); // profile data
    put32(0); // profile size
    put32(0); // reserved
    d.resize(qsizetype(offBits + pixelBytes));
    char* out = d.data() + offBits;
    for (int y = int(h) - 1; y >= 0; --y, out += w * 4)
        qToLittleEndian<quint32>(argb.constScanLine(y), w, out); // 0xAARRGGBB as B, G, R, A
    return d;
}

void writePicture(const QString& path, const Picture& picture)
{
    FileSystem::writeAtomic(path, PictureFileBytes(picture));
}
} // namespace

QString MemoryFileName(ClipFormat format, int n)
{
    switch (format) {
    case kText: return QStringLiteral("pttxt%1.dat").arg(n);
    case kBitmap: return QStringLiteral("ptbmp%1.bmp").arg(n);
    case kMetafile: return QStringLiteral("ptwmf%1.wmf").arg(n);
    }
    return QString();
}

QByteArray TextFileBytes(const QString& text)
{
    QByteArray bytes = text.toLocal8Bit();
    bytes += kCrLf;
    return bytes;
}

QString TextFromFileBytes(const QByteArray& bytes)
{
    // Only the line break that the writer adds goes; a lone CR or LF in the text stays.
    QByteArrayView in(bytes);
    if (in.endsWith(kCrLf))
        in.chop(2);
    // Decoded straight into one text of the largest size it can take, so that a large file
    // costs its bytes and its text and nothing more. Stateless: a sequence cut at the end of
    // the file becomes a replacement character, as every other invalid byte does.
    QStringDecoder decoder(kCodePage, QStringDecoder::Flag::Stateless);
    QString text(decoder.requiredSpace(in.size()), Qt::Uninitialized);
    const QChar* end = decoder.appendToBuffer(text.data(), in);
    text.truncate(end - text.constData());
    // Multi-byte text leaves much of the room unused; giving it back shrinks in place.
    if (text.capacity() - text.size() > text.size() / 8)
        text.squeeze();
    return text;
}

QByteArray PictureFileBytes(const Picture& picture)
{
    if (picture.isMetafile())
        return picture.metafile().bytes();
    if (!picture.isBitmap())
        throw PlatformError(QStringLiteral(u"保存する画像がありません。"));
    // Qt writes every 32-bit image as 24-bit and drops its alpha, so a translucent bitmap would
    // come back opaque, black where it was transparent. Only those get the 32-bit form: an
    // opaque one stays the file earlier versions wrote.
    if (std::optional<QImage> argb = translucentPixels(picture.image()))
        return bmp32WithAlpha(*argb);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.image().save(&buffer, "BMP"))
        throw PlatformError(QStringLiteral(u"ビットマップを保存できません。"));
    return bytes;
}

Picture BitmapFromFileBytes(const QByteArray& bytes)
{
    checkBmp(bytes);
    QImage image;
    if (!image.loadFromData(bytes, "BMP") || image.isNull())
        damaged(QStringLiteral(u"画像を読み取れません"));
    return Picture::fromImage(image);
}

Picture MetafileFromFileBytes(const QByteArray& bytes)
{
    QString error;
    const WmfPicture wmf = WmfPicture::fromBytes(bytes, &error);
    if (wmf.isNull())
        throw PlatformError(QStringLiteral(u"メタファイルを読み込めません。(%1)").arg(error));
    return Picture::fromMetafile(wmf);
}

void LoadMemoryFiles(const QString& dir, bool pastrelOption, ClipboardService& clipboard, MemoryBank& bank,
                     SkipReport& report)
{
    if (pastrelOption) {
        report.step([&] { clipboard.ClipboardClear(); });
        report.step([&] {
            const QString path = pathOf(dir, kText, 0);
            if (FileSystem::isPresent(path))
                clipboard.ClipboardSetText(readText(path));
        });
        for (ClipFormat f : {kBitmap, kMetafile}) {
            report.step([&] {
                const QString path = pathOf(dir, f, 0);
                if (FileSystem::isPresent(path))
                    clipboard.ClipboardSetPicture(readPicture(path, f), f + 1);
            });
        }
    }
    for (int n = 1; n <= MemoryBank::kCount; ++n) {
        report.step([&] {
            const QString path = pathOf(dir, kText, n);
            if (FileSystem::isPresent(path)) {
                MemoryBank::Stamp stamp;
                bank.setText(n, readText(path, &stamp));
                bank.setLoadedFrom(kText, n, stamp);
            }
        });
    }
    for (ClipFormat f : {kBitmap, kMetafile}) {
        for (int n = 1; n <= MemoryBank::kCount; ++n) {
            report.step([&] {
                const QString path = pathOf(dir, f, n);
                if (FileSystem::isPresent(path)) {
                    MemoryBank::Stamp stamp;
                    bank.setPicture(f, n, readPicture(path, f, &stamp));
                    bank.setLoadedFrom(f, n, stamp);
                }
            });
        }
    }
}

void SaveMemoryFiles(const QString& dir, bool pastrelOption, ClipboardService& clipboard, const MemoryBank& bank,
                     SkipReport& report)
{
    // The per-user data folder may not exist yet.
    report.step([&] {
        if (!QDir().mkpath(dir))
            throw PlatformError(QStringLiteral(u"フォルダ「%1」を作成できません。").arg(dir));
    });
    if (pastrelOption) {
        report.step([&] {
            const QString path = pathOf(dir, kText, 0);
            const QString text = clipboard.ClipboardGetText();
            // A password on the clipboard must not end up in a file in the clear.
            if (!text.isEmpty() && !clipboard.ClipboardTextIsSecret())
                FileSystem::writeAtomic(path, TextFileBytes(text));
            else
                FileSystem::removeFile(path);
        });
        for (ClipFormat f : {kBitmap, kMetafile}) {
            report.step([&] {
                const QString path = pathOf(dir, f, 0);
                if (clipboard.ClipboardHasFormat(f + 1))
                    writePicture(path, clipboard.ClipboardGetPicture(f + 1));
                else
                    FileSystem::removeFile(path);
            });
        }
    }
    for (int n = 1; n <= MemoryBank::kCount; ++n) {
        report.step([&] {
            const QString path = pathOf(dir, kText, n);
            if (bank.text(n).isEmpty())
                FileSystem::removeFile(path);
            else if (!keepsItsFile(bank, kText, n, path))
                FileSystem::writeAtomic(path, TextFileBytes(bank.text(n)));
        });
    }
    for (ClipFormat f : {kBitmap, kMetafile}) {
        for (int n = 1; n <= MemoryBank::kCount; ++n) {
            report.step([&] {
                const QString path = pathOf(dir, f, n);
                if (bank.isEmpty(f, n))
                    FileSystem::removeFile(path);
                else if (!keepsItsFile(bank, f, n, path))
                    writePicture(path, bank.picture(f, n));
            });
        }
    }
}
