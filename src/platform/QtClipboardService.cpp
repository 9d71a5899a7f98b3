#include "platform/QtClipboardService.h"

#include "platform/PlatformError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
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

bool QtClipboardService::ClipboardHasFormat(int format)
{
    const QMimeData* md = clipboard_->mimeData();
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
    const QMimeData* md = clipboard_->mimeData();
    return md && md->hasText() ? md->text() : QString();
}

bool QtClipboardService::ClipboardTextIsSecret()
{
    const QMimeData* md = clipboard_->mimeData();
    return md && md->hasFormat(kSecretHint) && md->data(kSecretHint).trimmed() == "secret";
}

Picture QtClipboardService::ClipboardGetPicture(int format)
{
    const QMimeData* md = clipboard_->mimeData();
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

QtClipboardService::Held QtClipboardService::current() const
{
    Held held;
    const QMimeData* md = clipboard_->mimeData();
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

void QtClipboardService::offer(const Held& held)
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
    clipboard_->setMimeData(md);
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

void QtClipboardService::ClipboardClear() { clipboard_->clear(); }
