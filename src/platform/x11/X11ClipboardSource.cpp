#include "platform/x11/X11ClipboardSource.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/x11/CompoundText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QThread>
#include <xcb/xcb.h>
#include <cstdlib>
#include <signal.h>

namespace {
// The longest waits at exit: for the clipboard manager's answer, for it to take the clipboard
// after that, and for our keeper to have read and taken it.
constexpr int kManagerMs = 3000;
constexpr int kManagerTakesMs = 500;
constexpr int kKeeperMs = 5000;

QClipboard* requireClipboard()
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
    return cb;
}

bool isX11() { return qApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr; }

[[noreturn]] void stalled(const X11Selection& selection)
{
    throw PlatformError(selection.stallText());
}
} // namespace

X11ClipboardSource::X11ClipboardSource(X11Selection::Limits limits, QString keeper)
    : keeper_(std::move(keeper)), clipboard_(requireClipboard())
{
    if (isX11()) {
        selection_ = std::make_unique<X11Selection>(limits);
        if (!selection_->isOpen()) {
            qCWarning(lcClipboard) << "no X connection of our own: other programs' data is read through Qt";
            selection_.reset();
        }
    }
}

X11ClipboardSource::~X11ClipboardSource() = default;

ClipboardSource::Ownership X11ClipboardSource::ownership()
{
    if (!isX11())
        return Ownership::Unknown;
    return ownedByUs(true) ? Ownership::Ours : Ownership::NotOurs;
}

ClipboardSource::Look X11ClipboardSource::look()
{
    if (!selection_ || ownedByUs(true))
        return {clipboard_->mimeData(), {}, false};
    // An owner that once let a transfer run out is not asked again until the clipboard
    // changes: every call would otherwise freeze the program for seconds.
    if (selection_->stalled())
        stalled(*selection_);
    if (selection_->owner() == 0)
        return {};
    try {
        return {nullptr, selection_->targets(), true};
    } catch (const PlatformError& e) {
        qCWarning(lcClipboard) << "the clipboard's owner did not name its targets:" << e.text();
        throw;
    }
}

std::optional<ClipboardSource::Data> X11ClipboardSource::read(const QByteArray& target)
{
    // After one target ran out, the others of the same owner are not waited for either.
    if (!selection_)
        return std::nullopt;
    if (selection_->stalled())
        stalled(*selection_);
    try {
        std::optional<X11Selection::Data> data = selection_->read(target);
        if (!data)
            return std::nullopt;
        return Data{std::move(data->bytes), std::move(data->type)};
    } catch (const PlatformError& e) {
        qCWarning(lcClipboard) << "reading" << target << "from the clipboard's owner failed:" << e.text();
        throw;
    }
}

std::optional<QString> X11ClipboardSource::ownText(const QByteArray& how, const QByteArray& bytes)
{
    if (how == "COMPOUND_TEXT")
        return DecodeCompoundText(bytes);
    return std::nullopt;
}

bool X11ClipboardSource::set(const std::function<QMimeData*()>& make)
{
    clipboard_->setMimeData(make());
    if (ownedByUs(true))
        return true;
    // X11 refuses a new owner whose last known server time is older than the present
    // owner's; learn the present time and try once more before reporting a failure.
    refreshServerTime();
    clipboard_->setMimeData(make());
    return ownedByUs(true);
}

bool X11ClipboardSource::clear()
{
    clipboard_->clear();
    if (ownedByUs(false))
        return true;
    refreshServerTime();
    clipboard_->clear();
    return ownedByUs(false);
}

quint32 X11ClipboardSource::x11Owner()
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

bool X11ClipboardSource::ownedByUs(bool wanted)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true; // no X connection: Qt's own answer is all there is
    const quint32 owner = x11Owner();
    // Our own windows carry our connection's resource id base.
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    const bool ours = owner != XCB_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
    return wanted ? ours : (owner == XCB_NONE || ours);
}

void X11ClipboardSource::refreshServerTime()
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

QString X11ClipboardSource::keeperBesideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pastrel-keeper"));
}

void X11ClipboardSource::outliveExit()
{
    // An X11 selection lives only as long as its owner.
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
        qCWarning(lcClipboard) << "the clipboard manager answered but did not take the clipboard";
    } else {
        qCWarning(lcClipboard) << "no clipboard manager kept the clipboard";
    }
    const QString failed = QStringLiteral(u"終了後にクリップボードの内容を残せません。");
    if (keeper_.isEmpty()) {
        qCWarning(lcClipboard) << "no keeper: the clipboard ends with the program";
        return;
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(keeper_, {QString::number(x11Owner())}, QString(), &pid)) {
        qCWarning(lcClipboard) << "the keeper could not be started:" << keeper_;
        throw PlatformError(failed + QStringLiteral(u"(「%1」を起動できません)").arg(QDir::toNativeSeparators(keeper_)));
    }
    // A keeper that could not take the clipboard ends at once.
    const auto keeperEnded = [pid] { return ::kill(pid_t(pid), 0) != 0; };
    if (!handedOver(kKeeperMs, keeperEnded)) {
        qCWarning(lcClipboard) << "the keeper did not take the clipboard";
        throw PlatformError(failed);
    }
}
