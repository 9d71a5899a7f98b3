#include "platform/QtClipboardService.h"

#include "platform/PlatformError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QWindow>
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <cstdlib>
#include <optional>

namespace {
const QString kTextMime = QStringLiteral("text/plain");
const QString kSecretHint = QStringLiteral("x-kde-passwordManagerHint");

QClipboard* requireClipboard()
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
    return cb;
}

std::optional<QByteArray> metafileBytes(const QMimeData* md)
{
    for (const QString& type : QtClipboardService::metafileMimeTypes()) {
        if (md->hasFormat(type))
            return md->data(type);
    }
    return std::nullopt;
}
} // namespace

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

QtClipboardService::QtClipboardService() : clipboard_(requireClipboard()) {}

const QMimeData* QtClipboardService::readable()
{
    // An owner that once let Qt's wait run out is not asked again until the clipboard
    // changes hands: every call would otherwise freeze the program for seconds.
    const quint32 owner = x11Owner();
    if (owner != 0 && owner == stuckOwner_)
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。(応答がありません)"));
    QElapsedTimer t;
    t.start();
    const QMimeData* md = clipboard_->mimeData();
    const bool empty = !md || md->formats().isEmpty();
    if (owner != 0 && empty && t.elapsed() >= kUnansweredMs && !ownedByUs(true)) {
        stuckOwner_ = owner;
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。(応答がありません)"));
    }
    return md;
}

bool QtClipboardService::ClipboardHasFormat(int format)
{
    const QMimeData* md = readable();
    if (!md)
        return false;
    switch (format) {
    case 1: return md->hasText();
    case 2: return md->hasImage();
    case 3: return metafileBytes(md).has_value();
    }
    return false;
}

QString QtClipboardService::ClipboardGetText()
{
    const QMimeData* md = readable();
    return md && md->hasText() ? md->text() : QString();
}

bool QtClipboardService::ClipboardTextIsSecret()
{
    const QMimeData* md = readable();
    return md && md->hasFormat(kSecretHint) && md->data(kSecretHint).trimmed() == "secret";
}

Picture QtClipboardService::ClipboardGetPicture(int format)
{
    const QMimeData* md = readable();
    if (!md)
        return {};
    if (format == 2) {
        if (!md->hasImage())
            return {};
        const QImage image = qvariant_cast<QImage>(md->imageData());
        if (image.isNull())
            throw PlatformError(QStringLiteral(u"クリップボードのビットマップを読み込めません。"));
        return Picture::fromImage(image.copy());
    }
    if (format == 3) {
        const std::optional<QByteArray> bytes = metafileBytes(md);
        if (!bytes)
            return {};
        QString error;
        const WmfPicture wmf = WmfPicture::fromBytes(*bytes, &error);
        if (wmf.isNull())
            throw PlatformError(error.isEmpty() ? QStringLiteral(u"クリップボードのメタファイルを読み込めません。") : error);
        return Picture::fromMetafile(wmf);
    }
    return {};
}

QtClipboardService::Held QtClipboardService::current()
{
    Held held;
    const QMimeData* md = readable();
    if (!md)
        return held;
    // The secret hint belongs to the old text; it is not carried over.
    if (md->hasText() && !(md->hasFormat(kSecretHint)))
        held.text = md->text();
    if (md->hasImage())
        held.image = qvariant_cast<QImage>(md->imageData()).copy();
    if (const auto bytes = metafileBytes(md))
        held.wmf = *bytes;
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
    Held held = current();
    held.text = text;
    offer(held);
}

void QtClipboardService::ClipboardSetPicture(const Picture& picture, int format)
{
    Held held = current();
    if (format == 2) {
        if (!picture.isBitmap())
            throw PlatformError(QStringLiteral(u"ビットマップではありません。"));
        held.image = picture.image();
    } else if (format == 3) {
        if (!picture.isMetafile())
            throw PlatformError(QStringLiteral(u"メタファイルではありません。"));
        held.wmf = picture.metafile().bytes();
    } else {
        return;
    }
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
