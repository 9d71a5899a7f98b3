#include "platform/qt/QtClipboardService.h"

#include "platform/PlatformError.h"
#include "platform/x11/CompoundText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QStringDecoder>
#include <QThread>
#include <QWindow>
#include <xcb/xcb.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <signal.h>
#include <optional>

namespace {
// The longest waits at exit: for the clipboard manager's answer, for it to take the clipboard
// after that, and for our keeper to have read and taken it.
constexpr int kManagerMs = 3000;
constexpr int kManagerTakesMs = 500;
constexpr int kKeeperMs = 5000;

const QString kSecretHint = QStringLiteral("x-kde-passwordManagerHint");

QClipboard* requireClipboard()
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
    return cb;
}

bool isX11() { return qApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr; }

[[noreturn]] void unreadable(const QString& what)
{
    throw PlatformError(QStringLiteral(u"クリップボードの%1を読み込めません。").arg(what));
}

WmfPicture metafileFrom(const QByteArray& bytes)
{
    QString error;
    WmfPicture wmf = WmfPicture::fromBytes(bytes, &error);
    if (wmf.isNull())
        throw PlatformError(error.isEmpty() ? QStringLiteral(u"クリップボードのメタファイルを読み込めません。") : error);
    return wmf;
}

// For a text/plain target, its charset in lower case ("" when it names none); none for
// other targets. Letter case, blanks and quotes around the value vary between programs.
std::optional<QByteArray> plainTextCharset(const QByteArray& target)
{
    const QList<QByteArray> parts = target.toLower().split(';');
    if (parts.first().trimmed() != "text/plain")
        return std::nullopt;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts[i].trimmed();
        if (!p.startsWith("charset="))
            continue;
        QByteArray v = p.mid(8).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return QByteArray();
}

bool isUtf8Name(const QByteArray& charset) { return charset == "utf-8" || charset == "utf8"; }

// The X11 text target to read, best first: UTF-8 in either naming, text/plain in another
// charset, plain text, Latin-1, the owner's choice, compound text.
std::optional<QByteArray> textTarget(const QList<QByteArray>& targets)
{
    const auto first = [&](auto wanted) -> std::optional<QByteArray> {
        for (const QByteArray& t : targets) {
            if (wanted(t))
                return t;
        }
        return std::nullopt;
    };
    const auto charsetIs = [](auto pick) {
        return [pick](const QByteArray& t) {
            const std::optional<QByteArray> cs = plainTextCharset(t);
            return cs && pick(*cs);
        };
    };
    for (const auto& wanted : std::initializer_list<std::function<bool(const QByteArray&)>>{
             [](const QByteArray& t) { return t == "UTF8_STRING"; },
             charsetIs([](const QByteArray& cs) { return isUtf8Name(cs); }),
             charsetIs([](const QByteArray& cs) { return !cs.isEmpty(); }),
             charsetIs([](const QByteArray& cs) { return cs.isEmpty(); }),
             [](const QByteArray& t) { return t == "STRING"; },
             [](const QByteArray& t) { return t == "TEXT"; },
             [](const QByteArray& t) { return t == "COMPOUND_TEXT"; },
         }) {
        if (auto t = first(wanted))
            return t;
    }
    return std::nullopt;
}

QString decodeText(const QByteArray& target, const X11Selection::Data& data)
{
    // TEXT leaves the encoding to the owner, who names it by the type of its answer.
    const QByteArray& how = target == "TEXT" ? data.type : target;
    if (how == "STRING")
        return QString::fromLatin1(data.bytes);
    if (how == "COMPOUND_TEXT")
        return DecodeCompoundText(data.bytes);
    QByteArray charset = "utf-8";
    if (const std::optional<QByteArray> cs = plainTextCharset(how); cs && !cs->isEmpty())
        charset = *cs;
    else if (how != "UTF8_STRING" && !cs)
        throw PlatformError(QStringLiteral(u"クリップボードのテキストの形式「%1」には対応していません。")
                                .arg(QString::fromLatin1(how)));
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        throw PlatformError(QStringLiteral(u"クリップボードのテキストの文字コード「%1」には対応していません。")
                                .arg(QString::fromLatin1(charset)));
    return decoder(data.bytes);
}

std::optional<QByteArray> imageTarget(const QList<QByteArray>& targets)
{
    if (targets.contains("image/png"))
        return QByteArray("image/png");
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QByteArray& t : targets) {
        if (readable.contains(t) || t == "application/x-qt-image")
            return t;
    }
    return std::nullopt;
}
} // namespace

// One look at the clipboard, for one call: what it holds in our three kinds.
class QtClipboardService::Source {
public:
    virtual ~Source() = default;
    virtual bool hasText() = 0;
    // The empty text when there is none; throws when a text there cannot be read.
    virtual QString text() = 0;
    virtual bool hasImage() = 0;
    // A null image when there is none or it cannot be decoded.
    virtual QImage image() = 0;
    virtual bool hasMetafile() = 0;
    virtual std::optional<QByteArray> metafile() = 0;
    virtual bool hasSecretHint() = 0;
    // True also when the hint is there but cannot be read: better lose a text than store a secret.
    virtual bool secret() = 0;
};

// Data that Qt hands over whole: our own, or on platforms without X11.
class QtClipboardService::MimeSource : public Source {
public:
    explicit MimeSource(const QMimeData* md) : md_(md) {}
    bool hasText() override { return md_ && md_->hasText(); }
    QString text() override { return hasText() ? md_->text() : QString(); }
    bool hasImage() override { return md_ && md_->hasImage(); }
    QImage image() override { return hasImage() ? qvariant_cast<QImage>(md_->imageData()) : QImage(); }
    bool hasMetafile() override { return metafile().has_value(); }
    std::optional<QByteArray> metafile() override
    {
        for (const QString& type : metafileMimeTypes()) {
            if (md_ && md_->hasFormat(type))
                return md_->data(type);
        }
        return std::nullopt;
    }
    bool hasSecretHint() override { return md_ && md_->hasFormat(kSecretHint); }
    bool secret() override { return hasSecretHint() && md_->data(kSecretHint).trimmed() == "secret"; }

private:
    const QMimeData* md_;
};

// Another program's data, fetched target by target. A transfer that runs out leaves the
// selection stalled, so the calls after it fail at once instead of waiting again.
class QtClipboardService::X11Source : public Source {
public:
    X11Source(X11Selection& selection, QList<QByteArray> targets) : selection_(selection), targets_(std::move(targets)) {}

    bool hasText() override { return textTarget(targets_).has_value(); }
    QString text() override
    {
        const std::optional<QByteArray> target = textTarget(targets_);
        if (!target)
            return QString();
        const std::optional<X11Selection::Data> data = read(*target);
        if (!data)
            unreadable(QStringLiteral(u"テキスト"));
        return decodeText(*target, *data);
    }
    bool hasImage() override { return imageTarget(targets_).has_value(); }
    QImage image() override
    {
        const std::optional<QByteArray> target = imageTarget(targets_);
        if (!target)
            return QImage();
        const std::optional<X11Selection::Data> data = read(*target);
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
            if (!targets_.contains(type.toLatin1()))
                continue;
            const std::optional<X11Selection::Data> data = read(type.toLatin1());
            if (!data)
                unreadable(QStringLiteral(u"メタファイル"));
            return data->bytes;
        }
        return std::nullopt;
    }
    bool hasSecretHint() override { return targets_.contains(kSecretHint.toLatin1()); }
    bool secret() override
    {
        if (!hasSecretHint())
            return false;
        try {
            const std::optional<X11Selection::Data> data = read(kSecretHint.toLatin1());
            return !data || data->bytes.trimmed() == "secret";
        } catch (const PlatformError&) {
            return true;
        }
    }

private:
    std::optional<X11Selection::Data> read(const QByteArray& target)
    {
        // After one target ran out, the others of the same owner are not waited for either.
        if (selection_.stalled())
            throw PlatformError(selection_.stallText());
        return selection_.read(target);
    }

    X11Selection& selection_;
    QList<QByteArray> targets_;
};

// What stands on the clipboard in our three formats, copied out of the owner's data.
struct QtClipboardService::Held {
    std::optional<QString> text;
    QImage image;
    QByteArray wmf;
};

const QStringList& QtClipboardService::metafileMimeTypes()
{
    static const QStringList types{
        QStringLiteral("application/x-openoffice-wmf;windows_formatname=\"Image WMF\""),
        QStringLiteral("image/x-wmf"),
        QStringLiteral("image/wmf"),
    };
    return types;
}

QtClipboardService::QtClipboardService(X11Selection::Limits limits, QString keeper)
    : keeper_(std::move(keeper)), clipboard_(requireClipboard())
{
    if (isX11()) {
        selection_ = std::make_unique<X11Selection>(limits);
        if (!selection_->isOpen())
            selection_.reset();
    }
}

QtClipboardService::~QtClipboardService() = default;

std::unique_ptr<QtClipboardService::Source> QtClipboardService::source()
{
    if (!selection_ || ownedByUs(true))
        return std::make_unique<MimeSource>(clipboard_->mimeData());
    // An owner that once let a transfer run out is not asked again until the clipboard
    // changes: every call would otherwise freeze the program for seconds.
    if (selection_->stalled())
        throw PlatformError(selection_->stallText());
    if (selection_->owner() == 0)
        return std::make_unique<MimeSource>(nullptr);
    return std::make_unique<X11Source>(*selection_, selection_->targets());
}

bool QtClipboardService::ClipboardHasFormat(ClipFormat format)
{
    const std::unique_ptr<Source> s = source();
    switch (format) {
    case kText: return s->hasText();
    case kBitmap: return s->hasImage();
    case kMetafile: return s->hasMetafile();
    }
    return false;
}

QString QtClipboardService::ClipboardGetText() { return source()->text(); }

bool QtClipboardService::ClipboardTextIsSecret() { return source()->secret(); }

Picture QtClipboardService::ClipboardGetPicture(ClipFormat format)
{
    const std::unique_ptr<Source> s = source();
    if (format == kBitmap) {
        if (!s->hasImage())
            return {};
        const QImage image = s->image();
        if (image.isNull())
            unreadable(QStringLiteral(u"ビットマップ"));
        return Picture::fromImage(image.copy());
    }
    if (format == kMetafile) {
        const std::optional<QByteArray> bytes = s->metafile();
        return bytes ? Picture::fromMetafile(metafileFrom(*bytes)) : Picture();
    }
    return {};
}

QtClipboardService::Held QtClipboardService::carried(int replaced)
{
    // Taking the clipboard does not need the former owner's data: what of it cannot be read
    // (an owner that does not answer, data too large) is left behind, and ours is set anyway.
    Held held;
    const auto keep = [](auto&& f) {
        try {
            f();
        } catch (const PlatformError&) {
        } catch (const std::bad_alloc&) {
        }
    };
    std::unique_ptr<Source> s;
    keep([&] { s = source(); });
    if (!s)
        return held;
    // The secret hint belongs to the old text; it is not carried over.
    if (replaced != 1)
        keep([&] {
            if (s->hasText() && !s->hasSecretHint())
                held.text = s->text();
        });
    if (replaced != 2)
        keep([&] {
            if (s->hasImage())
                held.image = s->image().copy();
        });
    if (replaced != 3)
        keep([&] {
            if (const auto bytes = s->metafile())
                held.wmf = *bytes;
        });
    return held;
}

QMimeData* QtClipboardService::mimeFor(const Held& held)
{
    // Only our three kinds are offered again: stale data of the same kind (an older
    // text/html beside a new text) must not stay behind for another program to paste.
    auto* md = new QMimeData;
    if (held.text)
        md->setText(*held.text);
    if (!held.image.isNull())
        md->setImageData(held.image);
    if (!held.wmf.isEmpty()) {
        for (const QString& type : metafileMimeTypes())
            md->setData(type, held.wmf);
    }
    return md;
}

void QtClipboardService::offer(const Held& held)
{
    clipboard_->setMimeData(mimeFor(held));
    if (ownedByUs(true))
        return;
    // X11 refuses a new owner whose last known server time is older than the present
    // owner's; learn the present time and try once more before reporting a failure.
    refreshServerTime();
    clipboard_->setMimeData(mimeFor(held));
    if (!ownedByUs(true))
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
}

quint32 QtClipboardService::x11Owner()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return 0;
    xcb_connection_t* c = x11->connection();
    if (!clipboardAtom_) {
        static const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (!r)
            return 0;
        clipboardAtom_ = r->atom;
        std::free(r);
    }
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboardAtom_), nullptr);
    if (!r)
        return 0;
    const quint32 owner = r->owner;
    std::free(r);
    return owner;
}

bool QtClipboardService::ownedByUs(bool wanted)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true; // not X11: Qt's own answer is all there is
    const quint32 owner = x11Owner();
    // Our own windows carry our connection's resource id base.
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    const bool ours = owner != XCB_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
    return wanted ? ours : (owner == XCB_NONE || ours);
}

void QtClipboardService::refreshServerTime()
{
    // A property change on one of our windows comes back with the server's time.
    if (!stamp_) {
        stamp_ = std::make_unique<QWindow>();
        stamp_->create();
    }
    stamp_->setTitle(QString::number(++stamps_));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
}

void QtClipboardService::ClipboardSetText(const QString& text)
{
    Held held = carried(1);
    held.text = text;
    offer(held);
}

void QtClipboardService::ClipboardSetPicture(const Picture& picture, ClipFormat format)
{
    if (format == kBitmap && !picture.isBitmap())
        throw PlatformError(QStringLiteral(u"ビットマップではありません。"));
    if (format == kMetafile && !picture.isMetafile())
        throw PlatformError(QStringLiteral(u"メタファイルではありません。"));
    if (format != kBitmap && format != kMetafile)
        return;
    Held held = carried(format + 1);
    if (format == kBitmap)
        held.image = picture.image();
    else
        held.wmf = picture.metafile().bytes();
    offer(held);
}

void QtClipboardService::ClipboardClear()
{
    clipboard_->clear();
    if (!ownedByUs(false)) {
        refreshServerTime();
        clipboard_->clear();
        if (!ownedByUs(false))
            throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
    }
}

QString QtClipboardService::keeperBesideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pastrel-keeper"));
}

void QtClipboardService::ClipboardOutliveExit()
{
    // An X11 selection lives only as long as its owner; elsewhere the system keeps it.
    if (!selection_ || !ownedByUs(true))
        return;
    // Our owner answers the reads of the manager or the keeper while we wait for them.
    const auto serve = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    const auto handedOver = [&](int ms, const std::function<bool()>& gaveUp) {
        QElapsedTimer t;
        t.start();
        while (ownedByUs(true)) {
            if (t.elapsed() >= ms || gaveUp())
                return false;
            serve();
            QThread::msleep(2);
        }
        // Our side learns of the new owner too, so that nothing of ours offers it again.
        serve();
        return true;
    };
    if (selection_->saveToManager(serve, kManagerMs)) {
        // A manager that keeps a copy takes the clipboard over; one that does not leaves it
        // to us, and the keeper serves it instead.
        if (handedOver(kManagerTakesMs, [] { return false; }))
            return;
    }
    const QString failed = QStringLiteral(u"終了後にクリップボードの内容を残せません。");
    if (keeper_.isEmpty())
        return;
    qint64 pid = 0;
    if (!QProcess::startDetached(keeper_, {QString::number(x11Owner())}, QString(), &pid))
        throw PlatformError(failed + QStringLiteral(u"(「%1」を起動できません)").arg(QDir::toNativeSeparators(keeper_)));
    // A keeper that could not take the clipboard ends at once.
    const auto keeperEnded = [pid] { return ::kill(pid_t(pid), 0) != 0; };
    if (!handedOver(kKeeperMs, keeperEnded))
        throw PlatformError(failed);
}
