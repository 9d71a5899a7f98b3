/*
 * Serves clipboard reads and writes on top of a ClipboardSource. Each read takes a fresh look at
 * the source and wraps it in a Reader, either over a whole QMimeData or fetching target by target,
 * so nothing is cached between calls. A set first gathers the kinds it does not replace, adds the
 * new one and offers them together, so that setting a text keeps a picture that was there.
 * Failures are logged and reach the caller as PlatformError, except while gathering the old data,
 * where they only drop the kind concerned.
 */
#include "platform/SourcedClipboard.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"

#include <QMimeData>
#include <algorithm>
#include <new>

using namespace ClipboardCodec;

namespace {
// Logs and throws the same user-readable text. Being noreturn, it lets callers use their optional
// right after the check without an else branch.
[[noreturn]] void unreadable(const QString& what)
{
    const QString text = QStringLiteral(u"クリップボードの%1を読み込めません。").arg(what);
    qCWarning(lcClipboard) << text;
    throw PlatformError(text);
}

// Turns a refused parse into an exception, preferring the parser's own reason over the general
// text. The parser takes only placeable metafiles, so a bare one on the clipboard ends here too.
WmfPicture metafileFrom(const QByteArray& bytes)
{
    QString error;
    WmfPicture wmf = WmfPicture::fromBytes(bytes, &error);
    if (wmf.isNull()) {
        qCWarning(lcClipboard) << "metafile on the clipboard cannot be read:" << error;
        throw PlatformError(error.isEmpty() ? QStringLiteral(u"クリップボードのメタファイルを読み込めません。") : error);
    }
    return wmf;
}

const QString kFailedSet = QStringLiteral(u"クリップボードを開けません。");
} // namespace

// One look at the clipboard, for one call: what it holds in our three kinds.
class SourcedClipboard::Reader {
public:
    virtual ~Reader() = default;
    virtual bool hasText() = 0;
    // The empty text when there is none; throws when a text there cannot be read.
    virtual QString text() = 0;
    virtual bool hasImage() = 0;
    // A null image when there is none or it cannot be decoded.
    virtual QImage image() = 0;
    virtual bool hasMetafile() = 0;
    // nullopt means no metafile is offered. The bytes are handed out unchecked; metafileFrom does
    // the parsing.
    virtual std::optional<QByteArray> metafile() = 0;
    virtual bool hasSecretHint() = 0;
    // True also when the hint is there but cannot be read: better lose a text than store a secret.
    virtual bool secret() = 0;
};

// Data the system hands over whole.
class SourcedClipboard::WholeReader : public Reader {
public:
    // The data is borrowed and may be null, hence the md_ test ahead of each access. A reader is
    // meant to live for one call, never to be kept.
    explicit WholeReader(const QMimeData* md) : md_(md) {}
    bool hasText() override { return md_ && md_->hasText(); }
    QString text() override { return hasText() ? md_->text() : QString(); }
    bool hasImage() override { return md_ && md_->hasImage(); }
    QImage image() override { return hasImage() ? qvariant_cast<QImage>(md_->imageData()) : QImage(); }
    bool hasMetafile() override { return metafile().has_value(); }
    std::optional<QByteArray> metafile() override
    {
        // The order of metafileMimeTypes() is the order of preference: the first type present
        // wins.
        for (const QString& type : metafileMimeTypes()) {
            if (md_ && md_->hasFormat(type))
                return md_->data(type);
        }
        return std::nullopt;
    }
    bool hasSecretHint() override { return md_ && md_->hasFormat(secretHint()); }
    bool secret() override { return hasSecretHint() && md_->data(secretHint()).trimmed() == "secret"; }

private:
    const QMimeData* md_;
};

// Another program's data, fetched target by target.
class SourcedClipboard::TargetReader : public Reader {
public:
    // Nothing is fetched here. The has... queries answer from the target list alone, so they cost
    // no request to the owner; only text(), image(), metafile() and secret() read from the source,
    // which must outlive the reader.
    TargetReader(ClipboardSource& source, QList<QByteArray> targets) : source_(source), targets_(std::move(targets)) {}

    bool hasText() override { return textTarget(targets_).has_value(); }
    QString text() override
    {
        const std::optional<QByteArray> target = textTarget(targets_);
        if (!target)
            return QString();
        const std::optional<ClipboardSource::Data> data = source_.read(*target);
        // A target that was listed but yields no data is an error, unlike a missing target, which
        // reads as the empty text above.
        if (!data)
            unreadable(QStringLiteral(u"テキスト"));
        return decodeText(*target, data->type, data->bytes,
                          [this](const QByteArray& how, const QByteArray& bytes) { return source_.ownText(how, bytes); });
    }
    bool hasImage() override { return imageTarget(targets_).has_value(); }
    QImage image() override
    {
        const std::optional<QByteArray> target = imageTarget(targets_);
        if (!target)
            return QImage();
        const std::optional<ClipboardSource::Data> data = source_.read(*target);
        // A failed fetch and undecodable bytes both give a null image. ClipboardGetPicture asks
        // hasImage() first to tell these from a clipboard without an image.
        return data ? QImage::fromData(data->bytes) : QImage();
    }
    bool hasMetafile() override
    {
        return std::any_of(metafileMimeTypes().begin(), metafileMimeTypes().end(),
                           [&](const QString& type) { return targets_.contains(type.toLatin1()); });
    }
    std::optional<QByteArray> metafile() override
    {
        for (const QString& type : metafileMimeTypes()) {
            // Only the first listed type is tried: if reading it fails, the call throws instead of
            // going on to the next type.
            if (!targets_.contains(type.toLatin1()))
                continue;
            const std::optional<ClipboardSource::Data> data = source_.read(type.toLatin1());
            if (!data)
                unreadable(QStringLiteral(u"メタファイル"));
            return data->bytes;
        }
        return std::nullopt;
    }
    bool hasSecretHint() override { return targets_.contains(secretHint().toLatin1()); }
    bool secret() override
    {
        if (!hasSecretHint())
            return false;
        // Only a hint that arrives and says something else clears the text. Trimming makes
        // "secret\n" count as "secret"; a read that returns nothing or throws PlatformError counts
        // as secret as well.
        try {
            const std::optional<ClipboardSource::Data> data = source_.read(secretHint().toLatin1());
            return !data || data->bytes.trimmed() == "secret";
        } catch (const PlatformError&) {
            return true;
        }
    }

private:
    ClipboardSource& source_;
    QList<QByteArray> targets_;
};

SourcedClipboard::SourcedClipboard(std::unique_ptr<ClipboardSource> source) : source_(std::move(source)) {}

SourcedClipboard::~SourcedClipboard() = default;

std::unique_ptr<SourcedClipboard::Reader> SourcedClipboard::reader()
{
    ClipboardSource::Look look = source_->look();
    // The source decides which reader fits: byTarget false means the data is already here in
    // whole, true means just the target names are known.
    if (!look.byTarget)
        return std::make_unique<WholeReader>(look.whole);
    return std::make_unique<TargetReader>(*source_, std::move(look.targets));
}

bool SourcedClipboard::ClipboardHasFormat(ClipFormat format)
{
    const std::unique_ptr<Reader> r = reader();
    switch (format) {
    case kText: return r->hasText();
    case kBitmap: return r->hasImage();
    case kMetafile: return r->hasMetafile();
    }
    // Reached only for a value outside the three kinds.
    return false;
}

QString SourcedClipboard::ClipboardGetText() { return reader()->text(); }

bool SourcedClipboard::ClipboardTextIsSecret() { return reader()->secret(); }

Picture SourcedClipboard::ClipboardGetPicture(ClipFormat format)
{
    const std::unique_ptr<Reader> r = reader();
    if (format == kBitmap) {
        if (!r->hasImage())
            return {};
        const QImage image = r->image();
        if (image.isNull())
            unreadable(QStringLiteral(u"ビットマップ"));
        // copy() gives the picture pixels of its own, independent of the buffer the clipboard's
        // image came from.
        return Picture::fromImage(image.copy());
    }
    if (format == kMetafile) {
        const std::optional<QByteArray> bytes = r->metafile();
        return bytes ? Picture::fromMetafile(metafileFrom(*bytes)) : Picture();
    }
    return {};
}

// Collects every kind except the replaced one; for kText that is the image and the metafile. The
// replaced kind is not even read, so a slow or broken old text cannot delay setting a new one.
Held SourcedClipboard::carried(ClipFormat replaced)
{
    // Taking the clipboard does not need the former owner's data: what of it cannot be read
    // (an owner that does not answer, data too large) is left behind, and ours is set anyway.
    Held held;
    // Each kind runs in its own guard, so a failure in one leaves those already gathered intact
    // and the rest still get their turn.
    const auto keep = [](auto&& f) {
        try {
            f();
        } catch (const PlatformError& e) {
            qCWarning(lcClipboard) << "former clipboard data left behind:" << e.text();
        } catch (const std::bad_alloc&) {
            qCWarning(lcClipboard) << "former clipboard data left behind: out of memory";
        }
    };
    std::unique_ptr<Reader> r;
    keep([&] { r = reader(); });
    // Without a look at the clipboard there is nothing to keep, and the new data will stand alone.
    if (!r)
        return held;
    // The secret hint belongs to the old text; it is not carried over.
    if (replaced != kText)
        keep([&] {
            // The mere presence of the hint drops the text, whatever its value: offered again
            // without the hint, a secret text would look like an ordinary one.
            if (r->hasText() && !r->hasSecretHint())
                held.text = r->text();
        });
    if (replaced != kBitmap)
        keep([&] {
            if (r->hasImage())
                held.image = r->image().copy();
        });
    if (replaced != kMetafile)
        keep([&] {
            if (const auto bytes = r->metafile())
                held.wmf = *bytes;
        });
    return held;
}

void SourcedClipboard::offer(const Held& held)
{
    // The settable() test comes first so that set() is not tried on a source that would refuse.
    // The lambda borrows held, which lives only as long as the calling setter, so it has to be run
    // within set() and not stored.
    if (!source_->settable() || !source_->set([&held] { return offered(held); })) {
        qCWarning(lcClipboard) << "the clipboard refused our data";
        throw PlatformError(kFailedSet);
    }
}

void SourcedClipboard::ClipboardSetText(const QString& text)
{
    // Gather before offering: once our data is set, the former owner's can no longer be read.
    Held held = carried(kText);
    held.text = text;
    offer(held);
}

void SourcedClipboard::ClipboardSetPicture(const Picture& picture, ClipFormat format)
{
    // Mismatches throw before the clipboard is touched, leaving its content as it was. A format
    // that is neither picture kind, such as kText, returns silently below.
    if (format == kBitmap && !picture.isBitmap())
        throw PlatformError(QStringLiteral(u"ビットマップではありません。"));
    if (format == kMetafile && !picture.isMetafile())
        throw PlatformError(QStringLiteral(u"メタファイルではありません。"));
    if (format != kBitmap && format != kMetafile)
        return;
    Held held = carried(format);
    if (format == kBitmap)
        held.image = picture.image();
    else
        held.wmf = picture.metafile().bytes();
    offer(held);
}

void SourcedClipboard::ClipboardClear()
{
    if (!source_->settable() || !source_->clear()) {
        qCWarning(lcClipboard) << "the clipboard could not be emptied: another program holds it";
        throw PlatformError(kFailedSet);
    }
}

void SourcedClipboard::ClipboardOutliveExit() { source_->outliveExit(); }

bool SourcedClipboard::ClipboardSettable() { return source_->settable(); }

void SourcedClipboard::ClipboardWhenSettable(std::function<void()> f) { source_->whenSettable(std::move(f)); }
