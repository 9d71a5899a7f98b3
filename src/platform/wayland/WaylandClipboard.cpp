/*
 * Reads, sets and serves the clipboard over a Wayland data-control protocol, on a connection of
 * its own. Events dispatched by step() keep the shared state current: the selection's offer, our
 * own source, the count of selection changes and the broken_ flag. Methods that need fresh state
 * call roundTrip() first, which runs step() until the compositor has answered. Data moves through
 * pipes: read() drains one while step() goes on serving, and a request for our data becomes a
 * Writer that step() or a notifier pumps.
 */
#include "platform/wayland/WaylandClipboard.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/ReadLimits.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

// Both protocols have the same requests and events in the same order with the same arguments:
// one set of calls serves both, and only the interfaces of the objects we make differ. A
// proxy's requests are sent by its own interface, so the wlroots names below work on the
// objects of either protocol.
static_assert(EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE == ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE == ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION == ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_OFFER == ZWLR_DATA_CONTROL_SOURCE_V1_OFFER);
static_assert(EXT_DATA_CONTROL_OFFER_V1_RECEIVE == ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE);

// What differs between the two protocols: the global's name in the registry and the interfaces of
// the objects we make. Offers need no entry, since the compositor makes them and libwayland takes
// their interface from the device's.
struct WaylandClipboard::Wire {
    const char* name;
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    static const Wire ext;
    static const Wire wlr;
};

const WaylandClipboard::Wire WaylandClipboard::Wire::ext{"ext_data_control_manager_v1",
                                                         &ext_data_control_manager_v1_interface,
                                                         &ext_data_control_device_v1_interface,
                                                         &ext_data_control_source_v1_interface};
const WaylandClipboard::Wire WaylandClipboard::Wire::wlr{"zwlr_data_control_manager_v1",
                                                         &zwlr_data_control_manager_v1_interface,
                                                         &zwlr_data_control_device_v1_interface,
                                                         &zwlr_data_control_source_v1_interface};

namespace {

// Our data is written in pieces of at most this, so that one large write does not hold up
// the other readers.
constexpr qsizetype kWritePiece = qsizetype(1) << 20;
// What is read is kept in pieces of this size and joined once at the end.
constexpr qsizetype kReadPiece = qsizetype(4) << 20;

auto* asManager(wl_proxy* p) { return reinterpret_cast<zwlr_data_control_manager_v1*>(p); }
auto* asDevice(wl_proxy* p) { return reinterpret_cast<zwlr_data_control_device_v1*>(p); }
auto* asSource(wl_proxy* p) { return reinterpret_cast<zwlr_data_control_source_v1*>(p); }
auto* asOffer(wl_proxy* p) { return reinterpret_cast<zwlr_data_control_offer_v1*>(p); }

// A write to a pipe whose reader has gone fails with EPIPE instead of ending the process.
ssize_t writeNoSignal(int fd, const char* data, size_t size)
{
    // SIGPIPE is blocked in this thread just for the write, so that one raised by it stays pending
    // instead of being delivered.
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was pending before came from elsewhere and must stay pending.
    const bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !wasPending) {
        // A zero timeout takes our signal off without waiting. Left pending, it would be delivered
        // as soon as the old mask is restored.
        const timespec none{0, 0};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // pump() decides by errno, which the calls since the write may have changed.
    errno = error;
    return n;
}
} // namespace

// An announced selection with the types offerMime() gathers for it. It owns the proxy, so it must
// go before the connection does.
struct WaylandClipboard::Offer {
    wl_proxy* proxy;
    QList<QByteArray> types;
    explicit Offer(wl_proxy* p) : proxy(p) {}
    ~Offer() { zwlr_data_control_offer_v1_destroy(asOffer(proxy)); }
};

// What we offer as the clipboard. send() answers from the items, so they are kept until the source
// is cancelled or replaced.
struct WaylandClipboard::Source {
    wl_proxy* proxy;
    QList<Item> items;
    explicit Source(wl_proxy* p) : proxy(p) {}
    ~Source() { zwlr_data_control_source_v1_destroy(asSource(proxy)); }
};

// One answer to a reader of our data, written as the reader takes it in.
struct WaylandClipboard::Writer {
    // Owned by the Writer. Closing it is what tells the reader that the data has ended.
    int fd;
    QByteArray bytes; // shared with the source: the data stays while it is being written
    qsizetype sent = 0;
    // Marked first and erased later by dropFinishedWriters(), so that the pointers step() holds
    // stay valid through its loop.
    bool done = false;
    std::unique_ptr<QSocketNotifier> notifier;
    ~Writer()
    {
        if (notifier) {
            // Possibly in its own signal: it goes once that has returned.
            notifier->setEnabled(false);
            notifier.release()->deleteLater();
        }
        ::close(fd);
    }
};

// The callbacks libwayland makes while step() dispatches. Their data pointer is the
// WaylandClipboard, except for an offer, where it is the Offer, and for a sync, where it is the
// caller's bool.
struct WaylandClipboard::Events {
    static WaylandClipboard* of(void* data) { return static_cast<WaylandClipboard*>(data); }
    static wl_proxy* proxy(void* p) { return static_cast<wl_proxy*>(p); }

    static void global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
    {
        // Names are only noted here and bound after the round trip, when it is known which
        // protocols exist. A name of 0 stands for not announced; of several seats the first is
        // kept.
        WaylandClipboard* self = of(data);
        const QByteArray i(interface);
        if (i == Wire::ext.name)
            self->extName_ = name;
        else if (i == Wire::wlr.name) {
            self->wlrName_ = name;
            self->wlrVersion_ = version;
        } else if (i == "wl_seat" && self->seatName_ == 0)
            self->seatName_ = name;
    }
    // The slot has to be filled: libwayland aborts on an event whose listener function is null.
    static void globalRemove(void*, wl_registry*, uint32_t) {}

    static void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer)
    {
        WaylandClipboard* self = of(data);
        // An offer is introduced first, then its types are listed, then a selection event names
        // it; until then it waits in introduced_. The listener keeps the Offer's heap address,
        // which does not change when the unique_ptr is moved.
        auto o = std::make_unique<Offer>(proxy(offer));
        zwlr_data_control_offer_v1_add_listener(offer, &offerListener, o.get());
        self->introduced_.push_back(std::move(o));
    }
    // The offer introduced before, now the selection (or primary selection); null for none.
    static std::unique_ptr<Offer> take(WaylandClipboard* self, zwlr_data_control_offer_v1* offer)
    {
        auto& in = self->introduced_;
        // A null offer, sent for an empty selection, matches nothing here and so gives null too.
        const auto found = std::find_if(in.begin(), in.end(), [&](const auto& o) { return o->proxy == proxy(offer); });
        if (found == in.end())
            return nullptr;
        std::unique_ptr<Offer> o = std::move(*found);
        in.erase(found);
        return o;
    }
    static void selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer)
    {
        WaylandClipboard* self = of(data);
        // Counted for an empty selection as well. A failed read is remembered by this number, and
        // a new number lifts the refusal to ask again.
        ++self->selectionChanges_;
        self->selection_ = take(self, offer);
    }
    static void primarySelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer)
    {
        // Taken over so that offers of the primary selection do not pile up in introduced_; the
        // former one is destroyed by the assignment.
        of(data)->primary_ = take(of(data), offer);
    }
    static void finished(void* data, zwlr_data_control_device_v1*)
    {
        // The seat went: nothing more comes through this device.
        of(data)->broken_ = true;
    }
    static void offerMime(void* data, zwlr_data_control_offer_v1*, const char* mime)
    {
        static_cast<Offer*>(data)->types.append(QByteArray(mime));
    }
    static void send(void* data, zwlr_data_control_source_v1* source, const char* mime, int32_t fd)
    {
        WaylandClipboard* self = of(data);
        // The descriptor is ours from here on: it goes to a Writer or is closed below. For a type
        // or source we do not hold, the reader gets the end of data at once.
        if (self->source_ && self->source_->proxy == proxy(source)) {
            for (const Item& item : self->source_->items) {
                if (item.first == mime) {
                    self->startWriter(fd, item.second);
                    return;
                }
            }
        }
        ::close(fd);
    }
    static void cancelled(void* data, zwlr_data_control_source_v1* source)
    {
        WaylandClipboard* self = of(data);
        // Writers already started go on, since they share the bytes and do not need the source.
        if (self->source_ && self->source_->proxy == proxy(source))
            self->source_.reset();
    }
    static void syncDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }

    static constexpr wl_registry_listener registryListener{global, globalRemove};
    // The functions stand in the protocol's order of events. The tables are static because
    // libwayland keeps only a pointer to them.
    static constexpr zwlr_data_control_device_v1_listener deviceListener{dataOffer, selection, finished,
                                                                         primarySelection};
    static constexpr zwlr_data_control_offer_v1_listener offerListener{offerMime};
    static constexpr zwlr_data_control_source_v1_listener sourceListener{send, cancelled};
    static constexpr wl_callback_listener syncListener{syncDone};
};

// Connects, finds the globals, binds them and fetches the current selection. An early return
// leaves device_ unset, so isOpen() is false and requireOpen() throws; the destructor checks for
// each object whether it was made.
WaylandClipboard::WaylandClipboard(Limits limits) : limits_(limits)
{
    // Without a display named, libwayland would try a default socket: not the session's.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return;
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return;
    registry_ = reinterpret_cast<wl_proxy*>(wl_display_get_registry(display_));
    wl_registry_add_listener(reinterpret_cast<wl_registry*>(registry_), &Events::registryListener, this);
    // This round trip delivers the registry's globals, which set the names tested here.
    if (!roundTrip() || seatName_ == 0 || (extName_ == 0 && wlrName_ == 0)) {
        qCWarning(lcClipboard) << "Wayland: the compositor offers no data-control (or no seat)";
        return;
    }
    auto* registry = reinterpret_cast<wl_registry*>(registry_);
    // The successor first; of the wlroots protocol, version 2 adds only the primary selection.
    wire_ = extName_ ? &Wire::ext : &Wire::wlr;
    // A wlroots manager announced as version 1 is bound as 1, one announced as 2 or 3 as 2, so
    // that no event arrives that our listener has no function for.
    manager_ = static_cast<wl_proxy*>(extName_ ? wl_registry_bind(registry, extName_, wire_->manager, 1)
                                               : wl_registry_bind(registry, wlrName_, wire_->manager,
                                                                  std::min<quint32>(wlrVersion_, 2)));
    seat_ = static_cast<wl_proxy*>(wl_registry_bind(registry, seatName_, &wl_seat_interface, 1));
    // The generated wrapper would give the new object the wlroots interface; the generic call lets
    // wire_ name the one that belongs to the bound protocol.
    device_ = wl_proxy_marshal_flags(manager_, ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE, wire_->device,
                                     wl_proxy_get_version(manager_), 0, nullptr, seat_);
    zwlr_data_control_device_v1_add_listener(asDevice(device_), &Events::deviceListener, this);
    // The current selection comes as the device's first events.
    roundTrip();
    // With an event loop, events are taken in as they arrive. Without one, they are handled only
    // while a method here runs step().
    if (QAbstractEventDispatcher::instance()) {
        notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { step(0); });
    }
}

WaylandClipboard::~WaylandClipboard()
{
    // The event loop must not call step() on an object being torn down; the loop below calls it
    // directly.
    notifier_.reset();
    // A reader that is being answered gets the whole of it, or as much as it takes in time.
    QElapsedTimer t;
    t.start();
    while (!writers_.empty() && !broken_ && t.elapsed() < limits_.idleMs)
        step(int(limits_.idleMs - t.elapsed()));
    // Proxies have to go before the connection they belong to.
    writers_.clear();
    source_.reset();
    selection_.reset();
    primary_.reset();
    introduced_.clear();
    if (device_)
        zwlr_data_control_device_v1_destroy(asDevice(device_));
    if (manager_)
        zwlr_data_control_manager_v1_destroy(asManager(manager_));
    if (seat_)
        wl_proxy_destroy(seat_);
    if (registry_)
        wl_proxy_destroy(registry_);
    if (display_) {
        // The destroy requests may still be buffered, and disconnecting does not send them.
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

bool WaylandClipboard::isOpen() const
{
    return display_ && device_ && !broken_;
}

QByteArray WaylandClipboard::protocol() const
{
    return isOpen() ? QByteArray(wire_->name) : QByteArray();
}

// Waits for the compositor, for fd if one is given and for the writers' pipes, then dispatches
// events, pumps the writers that can go on and returns what poll reported for fd. The waiting
// methods loop on it, so our data is served meanwhile. Without that, reading a selection we own
// ourselves would wait for an answer only we can give.
short WaylandClipboard::step(int ms, int fd, short events)
{
    if (!display_ || broken_)
        return 0;
    // Preparing fails while events are queued, so those are dispatched first. Once it succeeds, it
    // must be paired with either a read or a cancel, however the poll ends.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            broken_ = true;
            return 0;
        }
    }
    // Requests still buffered would leave us waiting for answers to something the compositor has
    // not received.
    wl_display_flush(display_);
    std::vector<pollfd> fds{{wl_display_get_fd(display_), POLLIN, 0}};
    if (fd >= 0)
        fds.push_back({fd, events, 0});
    // Dispatching below may add writers and so move the vector's elements, but the Writers
    // themselves stay where they are on the heap. One added now is polled from the next step on.
    std::vector<Writer*> polled;
    for (const auto& w : writers_) {
        fds.push_back({w->fd, POLLOUT, 0});
        polled.push_back(w.get());
    }
    // A failed poll, for example one interrupted by a signal, counts as nothing ready; the callers
    // loop and look at their clocks again.
    if (::poll(fds.data(), nfds_t(fds.size()), ms) < 0)
        fds[0].revents = 0;
    if (fds[0].revents) {
        if (wl_display_read_events(display_) < 0)
            broken_ = true;
    } else {
        wl_display_cancel_read(display_);
    }
    if (!broken_ && wl_display_dispatch_pending(display_) < 0)
        broken_ = true;
    // The writers come after the display and fd. With fd and two writers, the display is at 0, fd
    // at 1 and the writers at 2 and 3; without fd they start at 1.
    const size_t first = fd >= 0 ? 2 : 1;
    for (size_t i = 0; i < polled.size(); ++i) {
        if (fds[first + i].revents && pump(*polled[i]))
            polled[i]->done = true;
    }
    dropFinishedWriters();
    if (!broken_)
        wl_display_flush(display_);
    if (wl_display_get_error(display_) != 0)
        broken_ = true;
    return fd >= 0 ? fds[1].revents : 0;
}

// Sends a sync and runs step() until it is answered. The compositor handles requests in order, so
// what it sent before the answer has been dispatched by then. False means a late answer or a lost
// connection; callers look at broken_ to tell them apart and carry on with the known state after a
// mere delay.
bool WaylandClipboard::roundTrip()
{
    if (!display_ || broken_)
        return false;
    bool done = false;
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &Events::syncListener, &done);
    QElapsedTimer t;
    t.start();
    while (!done && !broken_ && t.elapsed() < limits_.idleMs)
        step(int(limits_.idleMs - t.elapsed()));
    // The listener writes to done in this stack frame, so the callback must not outlive the call,
    // answered or not.
    wl_callback_destroy(callback);
    if (!done)
        qCWarning(lcClipboard) << "Wayland: the compositor did not answer in time";
    return done;
}

void WaylandClipboard::requireOpen()
{
    if (!display_ || !device_)
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
    if (broken_)
        connectionLost();
}

void WaylandClipboard::connectionLost()
{
    qCWarning(lcClipboard) << "Wayland: the connection to the compositor is gone";
    throw PlatformError(QStringLiteral(u"クリップボードを開けません。(コンポジターとの接続が切れました)"));
}

void WaylandClipboard::noAnswer(bool midway, const TransferClock& clock)
{
    // Ties the failure to the present count of changes. While that stands, read() throws
    // stallText_ at once instead of waiting out the clock again.
    stalledAt_ = selectionChanges_;
    stallText_ = ReadStalledText(clock);
    qCWarning(lcClipboard) << "Wayland: the clipboard's owner" << (clock.tooLong() ? "sends for too long" : "does not answer")
                           << "; not asked again until the clipboard changes";
    throw PlatformError(ReadRanOutText(clock, midway));
}

void WaylandClipboard::tooLarge()
{
    // Asking again would take in as much once more.
    stalledAt_ = selectionChanges_;
    stallText_ = ReadTooLargeText();
    qCWarning(lcClipboard) << "Wayland: the clipboard's data is too large";
    throw PlatformError(stallText_);
}

bool WaylandClipboard::stalled()
{
    // Negative means that no read has failed yet. The round trip then brings in a change the
    // compositor has already announced.
    if (stalledAt_ < 0 || !isOpen())
        return false;
    roundTrip();
    return stalledAt_ == selectionChanges_;
}

QList<QByteArray> WaylandClipboard::mimeTypes()
{
    // Unlike read(), this gives an empty list and no exception when the connection is not open.
    if (!isOpen())
        return {};
    roundTrip();
    return selection_ ? selection_->types : QList<QByteArray>();
}

// No value means that the type is not offered. An owner that sends nothing gives an empty array,
// and a transfer that fails, stalls or grows too large throws.
std::optional<QByteArray> WaylandClipboard::read(const QByteArray& mime)
{
    requireOpen();
    if (!roundTrip() && broken_)
        connectionLost();
    // Checked after the round trip, so that a new selection is not refused for the old one's
    // failure.
    if (stalledAt_ == selectionChanges_)
        throw PlatformError(stallText_);
    if (!selection_ || !selection_->types.contains(mime))
        return std::nullopt;
    const qint64 cap = limits_.maxBytes > 0 ? limits_.maxBytes : MachineReadCap();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw PlatformError(QStringLiteral(u"クリップボードのデータを読み込めません。"));
    const Descriptor in(ends[0]);
    zwlr_data_control_offer_v1_receive(asOffer(selection_->proxy), mime.constData(), ends[1]);
    // The request goes out now. Our copy of the write end is closed next, because the read end
    // reports the end of data only when no copy is left open.
    wl_display_flush(display_);
    ::close(ends[1]);

    TransferClock clock(limits_);
    // The pieces are kept apart and joined once at the end: a growing buffer would be copied
    // as it grows and held twice meanwhile.
    std::deque<QByteArray> pieces;
    qint64 received = 0;
    try {
        QByteArray piece;
        qsizetype filled = 0;
        for (;;) {
            // Asked anew on each pass, since step() also returns for compositor events and writers
            // that have nothing to do with this pipe.
            const int wait = clock.remaining();
            if (wait <= 0)
                noAnswer(received > 0, clock);
            const short ready = step(wait, in.get(), POLLIN);
            if (broken_)
                connectionLost();
            if (!ready)
                continue;
            // With a cap of 4 MiB the first piece is 4 MiB. Once it is full, received equals cap
            // and the next piece is 1 byte: the end of data there means the cap was just met, a
            // byte read means it was passed. The size never falls to 0, which would make read()
            // look like the end of data.
            if (filled == piece.size()) {
                if (!piece.isEmpty())
                    pieces.push_back(std::move(piece));
                // One byte more than the cap allows tells an owner that sends too much.
                piece = QByteArray(qsizetype(std::min<qint64>(kReadPiece, cap - received + 1)), Qt::Uninitialized);
                filled = 0;
            }
            const ssize_t n = ::read(in.get(), piece.data() + filled, size_t(piece.size() - filled));
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                throw PlatformError(QStringLiteral(u"クリップボードのデータを読み込めません。"));
            }
            if (n == 0)
                break;
            // Only data restarts the idle time; other events do not keep a silent owner's transfer
            // alive.
            clock.idle.restart();
            received += n;
            filled += n;
            if (received > cap)
                tooLarge();
        }
        // The rest of the last piece is uninitialized memory and must not be joined in.
        piece.truncate(filled);
        if (!piece.isEmpty())
            pieces.push_back(std::move(piece));
        QByteArray bytes;
        // Reserving the full size keeps append from reallocating, and each piece is freed as soon
        // as it is copied.
        bytes.reserve(qsizetype(received));
        while (!pieces.empty()) {
            bytes.append(pieces.front());
            pieces.pop_front();
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        // Whatever was taken in is freed by now; the owner's data is refused like one too large.
        pieces.clear();
        tooLarge();
    }
}

void WaylandClipboard::set(const QList<Item>& items)
{
    requireOpen();
    if (items.isEmpty()) {
        clear();
        return;
    }
    // Each call makes a new source: the protocol lets a source be set only once and takes no more
    // types for it afterwards.
    auto source = std::make_unique<Source>(wl_proxy_marshal_flags(manager_, ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE,
                                                                  wire_->source, wl_proxy_get_version(manager_), 0,
                                                                  nullptr));
    zwlr_data_control_source_v1_add_listener(asSource(source->proxy), &Events::sourceListener, this);
    for (const Item& item : items) {
        // The first item of a type wins. Of text/plain, image/png and text/plain the last is
        // skipped, in line with send(), which answers with the first match.
        const bool known = std::any_of(source->items.cbegin(), source->items.cend(),
                                       [&](const Item& i) { return i.first == item.first; });
        if (known)
            continue;
        zwlr_data_control_source_v1_offer(asSource(source->proxy), item.first.constData());
        source->items.append(item);
    }
    zwlr_data_control_device_v1_set_selection(asDevice(device_), asSource(source->proxy));
    // In place before the round trip, which may already bring a request for this source or its
    // cancellation. The old source is destroyed only after the new one has been requested as the
    // selection.
    source_ = std::move(source);
    if (!roundTrip() && broken_)
        connectionLost();
}

void WaylandClipboard::clear()
{
    requireOpen();
    // A null source empties the selection, whoever owned it.
    zwlr_data_control_device_v1_set_selection(asDevice(device_), nullptr);
    source_.reset();
    if (!roundTrip() && broken_)
        connectionLost();
}

bool WaylandClipboard::ownedByUs()
{
    // source_ stands until its cancellation is dispatched, so one already on its way is fetched
    // first.
    roundTrip();
    return source_ != nullptr && !broken_;
}

// Takes over fd. An answer the pipe can hold whole is finished here, and leaving the function
// closes it; a longer one joins writers_ and goes on as the reader makes room.
void WaylandClipboard::startWriter(int fd, const QByteArray& bytes)
{
    auto w = std::make_unique<Writer>();
    w->fd = fd;
    w->bytes = bytes;
    // A reader that takes in slowly must not hold up our events.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (pump(*w))
        return;
    // Without an event loop only step() pumps the writer. With one, the notifier does so as well,
    // and raw stays valid because the Writer disables its notifier when it goes.
    if (notifier_) {
        Writer* raw = w.get();
        w->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        QObject::connect(w->notifier.get(), &QSocketNotifier::activated, [this, raw] {
            if (pump(*raw)) {
                raw->done = true;
                dropFinishedWriters();
            }
        });
    }
    writers_.push_back(std::move(w));
}

// Writes until the pipe is full or nothing is left. True means the writer is finished, also when
// the reader has gone or there were no bytes to send; false means to try again when the pipe has
// room. A partial write only moves sent on: if 64 KiB of 3 MiB are taken, the next write starts at
// offset 65536.
bool WaylandClipboard::pump(Writer& w)
{
    while (w.sent < w.bytes.size()) {
        const size_t size = size_t(std::min(kWritePiece, w.bytes.size() - w.sent));
        const ssize_t n = writeNoSignal(w.fd, w.bytes.constData() + w.sent, size);
        if (n > 0) {
            w.sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        } else {
            // The reader went away.
            return true;
        }
    }
    return true;
}

void WaylandClipboard::dropFinishedWriters()
{
    std::erase_if(writers_, [](const std::unique_ptr<Writer>& w) { return w->done; });
}

// Runs step() while we have a source or unfinished writers. False means that ms ran out first;
// true means that nothing is left to serve, that the time for the last readers is over, or that
// the connection broke.
bool WaylandClipboard::serve(int ms)
{
    QElapsedTimer t;
    t.start();
    QElapsedTimer sinceCancelled;
    while ((source_ || !writers_.empty()) && !broken_) {
        // After the end, readers still being answered get as long as one transfer may take.
        if (!source_ && !sinceCancelled.isValid())
            sinceCancelled.start();
        if (sinceCancelled.isValid() && sinceCancelled.elapsed() >= limits_.totalMs)
            break;
        // A negative ms sets no limit, and the loop then wakes about once a second. With ms of 500
        // and 480 gone, the wait is at most 20.
        int wait = ms < 0 ? 1000 : int(ms - t.elapsed());
        if (ms >= 0 && wait <= 0)
            return false;
        if (sinceCancelled.isValid())
            wait = std::min<int>(wait, int(limits_.totalMs - sinceCancelled.elapsed()));
        step(wait);
    }
    return true;
}

// Starts the keeper and serves it until our source is cancelled. Returns its process id, or 0 if
// we do not own the clipboard, it cannot be started, it ends or runs out of time first, or the
// connection breaks.
qint64 WaylandClipboard::handToKeeper(const QString& keeper, int ms)
{
    if (!ownedByUs())
        return 0;
    qint64 pid = 0;
    if (!QProcess::startDetached(keeper, {}, QString(), &pid)) {
        qCWarning(lcClipboard) << "Wayland: cannot start the keeper" << keeper;
        return 0;
    }
    QElapsedTimer t;
    t.start();
    // The keeper reads everything from us and then takes the selection: our source is
    // cancelled. A keeper that could not take it ends at once.
    while (source_ && !broken_) {
        // Signal 0 sends nothing and only tests whether the process still exists.
        if (t.elapsed() >= ms || ::kill(pid_t(pid), 0) != 0)
            return 0;
        // The keeper's end wakes no poll here, so the short wait makes the test above run often.
        // With 5 ms left the wait is 5, not 20.
        step(int(std::min<qint64>(20, ms - t.elapsed())));
    }
    // The loop also ends when the connection breaks, which does not show that the keeper took
    // over.
    return broken_ ? 0 : pid;
}
