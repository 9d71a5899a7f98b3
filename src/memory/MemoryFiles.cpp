#include "memory/MemoryFiles.h"

#include "core/MemoryBank.h"
#include "core/SkipReport.h"
#include "platform/ClipboardService.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageIOHandler>
#include <QMutex>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtEndian>

#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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

// Files read or encoded side by side each hold their bytes at once; past this much, the next
// file waits for the earlier ones (a file larger than this goes alone).
constexpr qint64 kBytesInFlight = qint64(256) << 20;
// Older than this, a temporary file of a save is no other copy's save under way.
constexpr int kStaleTemporarySec = 10 * 60;

// One memory file as read: nothing when it is not there.
struct FileRead {
    bool present = false;
    QString text;
    Picture picture;
    MemoryBank::Stamp stamp;
};

FileRead readMemoryFile(const QString& path, ClipFormat f)
{
    FileRead r;
    if (!FileSystem::isPresent(path))
        return r;
    r.present = true;
    if (f == kText)
        r.text = readText(path, &r.stamp);
    else
        r.picture = readPicture(path, f, &r.stamp);
    return r;
}

// Work items done on the toolkit's thread pool ahead of their use, in their order, as long as
// the bytes of the items under way fit in kBytesInFlight (the first one always starts); items
// of no bytes are left to their taker. Whoever comes first runs an item: a pool thread, or the
// thread that takes its result, so taking never depends on a free pool thread.
template <class T>
class Ahead {
public:
    struct Item {
        std::function<T()> work;
        qint64 bytes = 0;
    };
    explicit Ahead(std::vector<Item> items) : shared_(std::make_shared<Shared>())
    {
        for (Item& item : items)
            shared_->jobs.push_back(std::make_shared<Job>(std::move(item.work), item.bytes));
        QMutexLocker lock(&shared_->mutex);
        Shared::startMore(shared_);
    }
    // Items not begun never run; items under way are waited for, so what they refer to may go.
    ~Ahead()
    {
        {
            QMutexLocker lock(&shared_->mutex);
            shared_->closing = true;
        }
        for (const std::shared_ptr<Job>& job : shared_->jobs) {
            if (!job->claimed.exchange(true))
                job->work = nullptr;
            else if (job->result.valid()) // not taken
                job->result.wait();
        }
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    // The result of item i, or the exception its work threw; once.
    T take(size_t i)
    {
        Job& job = *shared_->jobs.at(i);
        job.run();
        return job.result.get();
    }

private:
    struct Job {
        Job(std::function<T()> w, qint64 b) : work(std::move(w)), bytes(b), result(promise.get_future()) {}
        void run()
        {
            if (claimed.exchange(true))
                return;
            try {
                promise.set_value(work());
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
            work = nullptr;
        }
        std::function<T()> work;
        const qint64 bytes;
        std::atomic<bool> claimed{false};
        std::promise<T> promise;
        std::future<T> result;
    };
    struct Shared {
        QMutex mutex;
        std::vector<std::shared_ptr<Job>> jobs;
        size_t next = 0; // the first item not handed to the pool
        qint64 inFlight = 0;
        bool closing = false;

        // Under the mutex.
        static void startMore(const std::shared_ptr<Shared>& self)
        {
            while (!self->closing && self->next < self->jobs.size()
                   && (self->inFlight == 0 || self->inFlight + self->jobs[self->next]->bytes <= kBytesInFlight)) {
                const std::shared_ptr<Job> job = self->jobs[self->next++];
                // Nothing to read or make (a memory without its file): not worth a thread, which
                // would stay with the program after a start that had nothing to load.
                if (job->bytes == 0)
                    continue;
                self->inFlight += job->bytes;
                QThreadPool::globalInstance()->start([self, job] {
                    job->run();
                    QMutexLocker lock(&self->mutex);
                    self->inFlight -= job->bytes;
                    startMore(self);
                });
            }
        }
    };
    std::shared_ptr<Shared> shared_;
};

// What reading file i gave; a file that is there but cannot be read is marked in the bank, so
// that the exit leaves it alone.
FileRead takeRead(Ahead<FileRead>& reads, size_t i, MemoryBank& bank, ClipFormat f, int n)
{
    try {
        return reads.take(i);
    } catch (...) {
        bank.setFileUnread(f, n);
        throw;
    }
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
    FileSystem::writeAtomic(path, PictureFileBytes(picture), FileSystem::FolderSync::Later);
}

QByteArray memoryFileBytes(const MemoryBank& bank, ClipFormat f, int n)
{
    return f == kText ? TextFileBytes(bank.text(n)) : PictureFileBytes(bank.picture(f, n));
}

// About what memoryFileBytes holds while the file waits: text at worst three bytes a character,
// bitmaps four bytes a pixel; a metafile's bytes are its own, shared.
qint64 estimatedFileBytes(const MemoryBank& bank, ClipFormat f, int n)
{
    if (f == kText)
        return qint64(bank.text(n).size()) * 3;
    if (f == kBitmap)
        return bank.bitmap(n).image().sizeInBytes();
    return 0;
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

std::optional<QImage> PlainBmpImage(const QByteArray& d)
{
    constexpr qsizetype kFileHeader = 14, kInfoHeader = 40;
    if (d.size() < kFileHeader + kInfoHeader || d[0] != 'B' || d[1] != 'M')
        return std::nullopt;
    const quint32 offBits = u32(d, 10);
    const quint32 dibSize = u32(d, 14);
    const qint32 width = s32(d, 18);
    const qint32 height = s32(d, 22);
    const quint16 planes = u16(d, 26);
    const quint16 bpp = u16(d, 28);
    const quint32 compression = u32(d, 30);
    constexpr quint32 kRgb = 0, kBitFields = 3;
    // The info header of Windows 3 and its V4 and V5 successors; the older and the OS/2 forms
    // go to the image reader.
    if (dibSize != 40 && dibSize != 108 && dibSize != 124)
        return std::nullopt;
    if (planes != 1 || !((bpp == 24 && compression == kRgb) || (bpp == 32 && (compression == kRgb || compression == kBitFields))))
        return std::nullopt;
    // The image reader's own limits, so that what it refuses is refused the same way.
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return std::nullopt;
    const qint64 rows = height < 0 ? -qint64(height) : qint64(height);
    if (qint64(width) * rows > qint64(16384) * 16384)
        return std::nullopt;

    // Where the masks are: in a V4 or V5 header, else after a Windows 3 header for bit fields.
    qint64 headersEnd = kFileHeader + dibSize;
    quint32 red = 0x00FF0000u, green = 0x0000FF00u, blue = 0x000000FFu, alpha = 0;
    if (dibSize >= 108) {
        if (d.size() < headersEnd)
            return std::nullopt;
        alpha = u32(d, 66);
        if (compression == kBitFields) {
            red = u32(d, 54);
            green = u32(d, 58);
            blue = u32(d, 62);
        } else if (bpp == 24 || alpha != 0xFF000000u) {
            alpha = 0; // plain rows carry alpha only in a 32-bit V4 or V5 file with the usual mask
        }
    } else if (compression == kBitFields) {
        headersEnd += 12;
        if (d.size() < headersEnd)
            return std::nullopt;
        red = u32(d, 54);
        green = u32(d, 58);
        blue = u32(d, 62);
    }
    if (red != 0x00FF0000u || green != 0x0000FF00u || blue != 0x000000FFu || (alpha != 0 && alpha != 0xFF000000u))
        return std::nullopt;
    // Rows inside the headers or masks, or not all there: the reader's business.
    if (offBits < headersEnd || offBits > d.size())
        return std::nullopt;
    const qint64 stride = (qint64(width) * bpp + 31) / 32 * 4;
    if (rows > (d.size() - qint64(offBits)) / stride)
        return std::nullopt;

    QImage image;
    if (!QImageIOHandler::allocateImage(QSize(width, int(rows)), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, &image))
        return std::nullopt;
    image.setDotsPerMeterX(s32(d, 38));
    image.setDotsPerMeterY(s32(d, 42));
    const auto* pixels = reinterpret_cast<const uchar*>(d.constData()) + offBits;
    for (qint64 y = 0; y < rows; ++y) {
        // Bottom-up unless the height is negative.
        const uchar* in = pixels + (height > 0 ? rows - 1 - y : y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        if (bpp == 24) {
            // Four pixels from three words at a time.
            qint32 x = 0;
            for (; x + 4 <= width; x += 4, in += 12) {
                const quint32 a = qFromLittleEndian<quint32>(in), b = qFromLittleEndian<quint32>(in + 4),
                              c = qFromLittleEndian<quint32>(in + 8);
                out[x] = 0xFF000000u | a;
                out[x + 1] = 0xFF000000u | a >> 24 | b << 8;
                out[x + 2] = 0xFF000000u | b >> 16 | c << 16;
                out[x + 3] = 0xFF000000u | c >> 8;
            }
            for (; x < width; ++x, in += 3)
                out[x] = 0xFF000000u | quint32(in[0]) | quint32(in[1]) << 8 | quint32(in[2]) << 16;
        } else if (alpha) {
            qFromLittleEndian<quint32>(in, width, out);
        } else {
            for (qint32 x = 0; x < width; ++x, in += 4)
                out[x] = 0xFF000000u | qFromLittleEndian<quint32>(in);
        }
    }
    return image;
}

Picture BitmapFromFileBytes(const QByteArray& bytes)
{
    checkBmp(bytes);
    if (std::optional<QImage> plain = PlainBmpImage(bytes))
        return Picture::fromImage(*plain);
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
                     SkipReport& report, KeptClipboard* later)
{
    // The files are read and decoded side by side on the pool; what each gave is taken here in
    // the order of the steps, so the clipboard, the memories and the report see exactly what
    // reading them one after another shows.
    struct File {
        ClipFormat format;
        int n;
    };
    std::vector<File> files;
    if (pastrelOption)
        for (ClipFormat f : {kText, kBitmap, kMetafile})
            files.push_back({f, 0});
    for (ClipFormat f : {kText, kBitmap, kMetafile})
        for (int n = 1; n <= MemoryBank::kCount; ++n)
            files.push_back({f, n});
    // A save killed before its renames leaves hidden temporary files behind, each as large as
    // its memory; nothing else would ever remove them.
    QStringList names;
    for (ClipFormat f : {kText, kBitmap, kMetafile})
        for (int n = 0; n <= MemoryBank::kCount; ++n)
            names << MemoryFileName(f, n);
    FileSystem::removeStaleTemporaries(dir, names, kStaleTemporarySec);

    std::vector<Ahead<FileRead>::Item> work;
    for (const File& file : files) {
        const QString path = pathOf(dir, file.format, file.n);
        const std::optional<FileSystem::FileStamp> stamp = FileSystem::stampOf(path);
        work.push_back({[path, f = file.format] { return readMemoryFile(path, f); }, stamp ? stamp->size : 0});
    }
    Ahead<FileRead> reads(std::move(work));

    size_t next = 0;
    if (pastrelOption) {
        if (!later)
            report.step([&] { clipboard.ClipboardClear(); });
        report.step([&] {
            FileRead r = takeRead(reads, next, bank, kText, 0);
            if (!r.present)
                return;
            if (later)
                later->text = r.text;
            else
                clipboard.ClipboardSetText(r.text);
        });
        ++next;
        for (ClipFormat f : {kBitmap, kMetafile}) {
            report.step([&] {
                FileRead r = takeRead(reads, next, bank, f, 0);
                if (!r.present)
                    return;
                if (later)
                    (f == kBitmap ? later->bitmap : later->metafile) = r.picture;
                else
                    clipboard.ClipboardSetPicture(r.picture, f);
            });
            ++next;
        }
    }
    for (; next < files.size(); ++next) {
        const File& file = files[next];
        report.step([&] {
            FileRead r = takeRead(reads, next, bank, file.format, file.n);
            if (!r.present)
                return;
            if (file.format == kText)
                bank.setText(file.n, r.text);
            else
                bank.setPicture(file.format, file.n, r.picture);
            bank.setLoadedFrom(file.format, file.n, r.stamp);
        });
    }
}

void RestoreClipboard(ClipboardService& clipboard, const KeptClipboard& kept, SkipReport& report)
{
    bool set = report.step([&] { clipboard.ClipboardClear(); });
    if (kept.text)
        set = report.step([&] { clipboard.ClipboardSetText(*kept.text); }) && set;
    if (!kept.bitmap.isEmpty())
        set = report.step([&] { clipboard.ClipboardSetPicture(kept.bitmap, kBitmap); }) && set;
    if (!kept.metafile.isEmpty())
        set = report.step([&] { clipboard.ClipboardSetPicture(kept.metafile, kMetafile); }) && set;
    // A clipboard that says it took the data but hands back something else has not kept it.
    if (set && kept.text)
        report.step([&] {
            if (clipboard.ClipboardGetText() != *kept.text)
                throw PlatformError(QStringLiteral(u"クリップボードに前回の内容を戻せません。"));
        });
}

void SaveMemoryFiles(const QString& dir, bool pastrelOption, ClipboardService& clipboard, const MemoryBank& bank,
                     SkipReport& report)
{
    // The per-user data folder may not exist yet.
    report.step([&] {
        if (!QDir().mkpath(dir))
            throw PlatformError(QStringLiteral(u"フォルダ「%1」を作成できません。").arg(dir));
    });
    // The bytes of the memories' files are made on the pool while earlier files are written;
    // the files themselves are written one after another in the order of the steps, so a
    // failure leaves the same files old and new as before. Only memories whose files are to be
    // written are encoded, and only a few ahead.
    struct Memory {
        ClipFormat format;
        int n;
        std::optional<size_t> job; // its place in the encoding window
    };
    std::vector<Memory> memories;
    std::vector<Ahead<QByteArray>::Item> work;
    for (ClipFormat f : {kText, kBitmap, kMetafile}) {
        for (int n = 1; n <= MemoryBank::kCount; ++n) {
            Memory m{f, n, std::nullopt};
            if (!bank.isEmpty(f, n) && !keepsItsFile(bank, f, n, pathOf(dir, f, n))) {
                m.job = work.size();
                work.push_back({[&bank, f, n] { return memoryFileBytes(bank, f, n); }, estimatedFileBytes(bank, f, n)});
            }
            memories.push_back(m);
        }
    }
    Ahead<QByteArray> encoded(std::move(work));

    if (pastrelOption) {
        report.step([&] {
            const QString path = pathOf(dir, kText, 0);
            const QString text = clipboard.ClipboardGetText();
            // A password on the clipboard must not end up in a file in the clear.
            if (!text.isEmpty() && !clipboard.ClipboardTextIsSecret())
                FileSystem::writeAtomic(path, TextFileBytes(text), FileSystem::FolderSync::Later);
            else if (!bank.fileUnread(kText, 0))
                FileSystem::removeFile(path);
        });
        for (ClipFormat f : {kBitmap, kMetafile}) {
            report.step([&] {
                const QString path = pathOf(dir, f, 0);
                if (clipboard.ClipboardHasFormat(f))
                    writePicture(path, clipboard.ClipboardGetPicture(f));
                else if (!bank.fileUnread(f, 0))
                    FileSystem::removeFile(path);
            });
        }
    }
    // Each file goes to the disk while the next one is written beside its place; it is put in
    // its own place before that next one, and its message, if any, comes first.
    std::optional<FileSystem::PendingFile> pending;
    const auto commitPending = [&] {
        if (!pending)
            return;
        FileSystem::PendingFile file = std::move(*pending);
        pending.reset();
        report.step([&] { file.commit(FileSystem::FolderSync::Later); });
    };
    for (const Memory& m : memories) {
        std::exception_ptr failed;
        std::optional<FileSystem::PendingFile> next;
        try {
            const QString path = pathOf(dir, m.format, m.n);
            // Taken in any case, to make room for the next ones.
            std::optional<QByteArray> bytes;
            std::exception_ptr notEncoded;
            if (m.job) {
                try {
                    bytes = encoded.take(*m.job);
                } catch (...) {
                    notEncoded = std::current_exception();
                }
            }
            if (bank.isEmpty(m.format, m.n)) {
                if (!bank.fileUnread(m.format, m.n))
                    FileSystem::removeFile(path);
            } else if (!keepsItsFile(bank, m.format, m.n, path)) {
                if (notEncoded)
                    std::rethrow_exception(notEncoded);
                next.emplace(path, bytes ? *bytes : memoryFileBytes(bank, m.format, m.n));
            }
        } catch (...) {
            failed = std::current_exception();
        }
        commitPending();
        if (next)
            pending.emplace(std::move(*next));
        report.step([&] {
            if (failed)
                std::rethrow_exception(failed);
        });
    }
    commitPending();
    // Once for all the files: each one's bytes reached the disk before it replaced the former.
    // A file's own failure, said first, stays the one reported.
    if (!report.hasPending()) {
        report.step([&] { FileSystem::syncFolder(dir); });
    } else {
        try {
            FileSystem::syncFolder(dir);
        } catch (const PlatformError&) {
        }
    }
}
