#include "platform/wayland/WaylandClipboardSource.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {
// The longest wait at exit for the keeper to have read and taken the clipboard.
constexpr int kKeeperMs = 5000;

// Text goes out as UTF-8 under the names Wayland programs and Xwayland ask for.
const QList<QByteArray>& textTypes()
{
    static const QList<QByteArray> types{"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"};
    return types;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}
} // namespace

WaylandClipboardSource::WaylandClipboardSource(WaylandClipboard::Limits limits, QString keeper)
    : clipboard_(limits), keeper_(std::move(keeper))
{
}

WaylandClipboardSource::~WaylandClipboardSource() = default;

ClipboardSource::Ownership WaylandClipboardSource::ownership()
{
    // Data-control tells us when our source is replaced: never Unknown.
    return clipboard_.ownedByUs() ? Ownership::Ours : Ownership::NotOurs;
}

ClipboardSource::Look WaylandClipboardSource::look()
{
    if (clipboard_.ownedByUs() && ours_)
        return {ours_.get(), {}, false};
    // An owner that once let a transfer run out is not asked again until the clipboard
    // changes: every call would otherwise freeze the program for seconds.
    if (clipboard_.stalled())
        throw PlatformError(clipboard_.stallText());
    const QList<QByteArray> types = clipboard_.mimeTypes();
    if (types.isEmpty())
        return {};
    return {nullptr, types, true};
}

std::optional<ClipboardSource::Data> WaylandClipboardSource::read(const QByteArray& target)
{
    try {
        std::optional<QByteArray> bytes = clipboard_.read(target);
        if (!bytes)
            return std::nullopt;
        // A Wayland answer carries no type of its own; TEXT from a Wayland owner is UTF-8.
        return Data{std::move(*bytes), target == "TEXT" ? QByteArray("UTF8_STRING") : target};
    } catch (const PlatformError& e) {
        qCWarning(lcClipboard) << "reading" << target << "from the clipboard's owner failed:" << e.text();
        throw;
    }
}

QList<WaylandClipboard::Item> WaylandClipboardSource::itemsOf(const QMimeData& data)
{
    QList<WaylandClipboard::Item> items;
    for (const QString& format : data.formats()) {
        if (format == u"application/x-qt-image") {
            // The toolkit keeps a picture as an image; other programs get it as PNG, and
            // another Qt program under the toolkit's own type too.
            const QByteArray png = pngOf(qvariant_cast<QImage>(data.imageData()));
            if (png.isEmpty()) {
                qCWarning(lcClipboard) << "Wayland: the picture could not be encoded as PNG";
                continue;
            }
            items.append({"image/png", png});
            items.append({"application/x-qt-image", png});
        } else if (format == u"text/plain") {
            const QByteArray utf8 = data.text().toUtf8();
            for (const QByteArray& type : textTypes())
                items.append({type, utf8});
        } else {
            items.append({format.toLatin1(), data.data(format)});
        }
    }
    return items;
}

bool WaylandClipboardSource::set(const std::function<QMimeData*()>& make)
{
    std::unique_ptr<QMimeData> data(make());
    const QList<WaylandClipboard::Item> items = data ? itemsOf(*data) : QList<WaylandClipboard::Item>();
    if (items.isEmpty()) {
        qCWarning(lcClipboard) << "Wayland: nothing to put on the clipboard";
        return false;
    }
    clipboard_.set(items);
    if (!clipboard_.ownedByUs()) {
        qCWarning(lcClipboard) << "Wayland: the compositor did not keep our data as the clipboard";
        return false;
    }
    ours_ = std::move(data);
    return true;
}

bool WaylandClipboardSource::clear()
{
    clipboard_.clear();
    ours_.reset();
    return clipboard_.mimeTypes().isEmpty();
}

QString WaylandClipboardSource::keeperBesideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pastrel-wl-keeper"));
}

void WaylandClipboardSource::outliveExit()
{
    // The compositor drops a selection whose owner has ended.
    if (!clipboard_.ownedByUs())
        return;
    const QString failed = QStringLiteral(u"終了後にクリップボードの内容を残せません。");
    if (keeper_.isEmpty()) {
        qCWarning(lcClipboard) << "no keeper: the clipboard ends with the program";
        return;
    }
    if (!QFileInfo(keeper_).isExecutable()) {
        qCWarning(lcClipboard) << "the keeper could not be started:" << keeper_;
        throw PlatformError(failed + QStringLiteral(u"(「%1」を起動できません)").arg(QDir::toNativeSeparators(keeper_)));
    }
    if (clipboard_.handToKeeper(keeper_, kKeeperMs) == 0) {
        qCWarning(lcClipboard) << "the keeper did not take the clipboard";
        throw PlatformError(failed);
    }
}
