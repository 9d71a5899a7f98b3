#include "platform/qt/QtClipboardSource.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
QClipboard* requireClipboard()
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
    return cb;
}
} // namespace

QtClipboardSource::QtClipboardSource() : clipboard_(requireClipboard()) {}

ClipboardSource::Ownership QtClipboardSource::ownership()
{
    const QMimeData* now = clipboard_->mimeData();
    if (!ours_ || now != ours_.data())
        return Ownership::NotOurs;
    // Many platforms keep no owner at all and answer false here whoever set the data last.
    return clipboard_->ownsClipboard() ? Ownership::Ours : Ownership::Unknown;
}

ClipboardSource::Look QtClipboardSource::look() { return {clipboard_->mimeData(), {}, false}; }

std::optional<ClipboardSource::Data> QtClipboardSource::read(const QByteArray& target)
{
    // Qt hands the data over whole (look); a read by target is that data's one format.
    const QMimeData* md = clipboard_->mimeData();
    const QString type = QString::fromLatin1(target);
    if (!md || !md->hasFormat(type))
        return std::nullopt;
    return Data{md->data(type), target};
}

bool QtClipboardSource::set(const std::function<QMimeData*()>& make)
{
    QMimeData* md = make();
    ours_ = md;
    clipboard_->setMimeData(md);
    // The clipboard took it when it hands back this very data.
    if (clipboard_->mimeData() == md)
        return true;
    qCWarning(lcClipboard) << "Qt's clipboard does not hold the data just set";
    return false;
}

bool QtClipboardSource::clear()
{
    clipboard_->clear();
    ours_.clear();
    const QMimeData* now = clipboard_->mimeData();
    return !now || now->formats().isEmpty();
}
