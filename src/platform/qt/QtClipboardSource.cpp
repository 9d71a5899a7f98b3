#include "platform/qt/QtClipboardSource.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"

#include <QClipboard>
#include <QEvent>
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

// Watches every event of the application for the first one that gives the program an input
// serial: a key or a button, the events a compositor hands out serials with.
class QtClipboardSource::InputWatch : public QObject {
public:
    explicit InputWatch(QtClipboardSource& source) : source_(source) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
            // Before the event goes on, so that what it starts finds the clipboard settable.
            // This object is deleted here: nothing of it is used after.
            source_.inputArrived();
            return false;
        default: return QObject::eventFilter(watched, e);
        }
    }

private:
    QtClipboardSource& source_;
};

QtClipboardSource::QtClipboardSource(bool setsNeedInput) : clipboard_(requireClipboard())
{
    if (setsNeedInput)
        watch_ = std::make_unique<InputWatch>(*this);
}

QtClipboardSource::~QtClipboardSource() = default;

bool QtClipboardSource::settable() { return !watch_; }

void QtClipboardSource::whenSettable(std::function<void()> f)
{
    if (!watch_) {
        f();
        return;
    }
    waiting_.push_back(std::move(f));
}

void QtClipboardSource::inputArrived()
{
    if (!watch_)
        return;
    // Called from the filter itself: it stops filtering now and goes once the event is done.
    InputWatch* watch = watch_.release();
    qApp->removeEventFilter(watch);
    watch->deleteLater();
    qCDebug(lcClipboard) << "first input: the clipboard can be set";
    std::vector<std::function<void()>> waiting;
    waiting.swap(waiting_);
    for (const auto& f : waiting)
        f();
}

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
    // Handed to Qt, a set the compositor refuses would still read back as ours.
    if (!settable()) {
        qCWarning(lcClipboard) << "the clipboard cannot be set before the first key or button event";
        return false;
    }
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
    if (!settable()) {
        qCWarning(lcClipboard) << "the clipboard cannot be emptied before the first key or button event";
        return false;
    }
    clipboard_->clear();
    ours_.clear();
    const QMimeData* now = clipboard_->mimeData();
    return !now || now->formats().isEmpty();
}
