#include "platform/x11/X11Selection.h"

#include "platform/PlatformError.h"
#include "platform/x11/X11Connection.h"

#include <QElapsedTimer>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <cstdlib>
#include <memory>
#include <new>
#include <poll.h>
#include <unistd.h>

namespace {
// Property data is fetched in pieces of this many 32-bit units, so no single reply is huge.
constexpr uint32_t kPieceUnits = 4u << 20;
} // namespace

X11Selection::X11Selection(Limits limits) : limits_(limits)
{
    // Incremental transfers announce each piece by a change of our property.
    const X11OwnWindow opened = OpenX11OwnWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (!opened.connection)
        return;
    c_ = opened.connection;
    window_ = opened.window;
    clipboard_ = atom("CLIPBOARD");
    property_ = atom("PASTREL_SELECTION");
    incr_ = atom("INCR");
    // Every change of the clipboard's owner, even by the same window, is told to us.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (fixes && fixes->present) {
        fixesEvent_ = fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        std::free(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(c_, window_, clipboard_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    xcb_flush(c_);
}

void X11Selection::take(const void* event)
{
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    if (fixesEvent_ < 0 || (e->response_type & 0x7f) != fixesEvent_)
        return;
    ++ownerChanges_;
    const auto* n = static_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    // An owner that quit; whether it is the one being read from, its window tells.
    if (n->subtype == XCB_XFIXES_SELECTION_EVENT_SELECTION_WINDOW_DESTROY
        || n->subtype == XCB_XFIXES_SELECTION_EVENT_SELECTION_CLIENT_CLOSE)
        ownerLeft_ = true;
}

void X11Selection::drain()
{
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        take(e);
        std::free(e);
    }
}

bool X11Selection::stalled()
{
    if (!c_ || stalledAt_ < 0)
        return false;
    drain();
    return stalledAt_ == ownerChanges_;
}

X11Selection::~X11Selection()
{
    if (c_)
        xcb_disconnect(c_);
}

quint32 X11Selection::atom(const QByteArray& name)
{
    const auto found = atoms_.constFind(name);
    if (found != atoms_.constEnd())
        return *found;
    const quint32 a = InternX11Atom(c_, name);
    if (a != XCB_ATOM_NONE) {
        atoms_.insert(name, a);
        names_.insert(a, name);
    }
    return a;
}

QList<QByteArray> X11Selection::atomNames(const QList<quint32>& atoms)
{
    // Ask for every unknown name first and collect the answers after: one round trip.
    QList<std::pair<quint32, xcb_get_atom_name_cookie_t>> asked;
    for (quint32 a : atoms) {
        if (a != XCB_ATOM_NONE && !names_.contains(a))
            asked.append({a, xcb_get_atom_name(c_, a)});
    }
    for (const auto& [a, cookie] : asked) {
        auto r = own(xcb_get_atom_name_reply(c_, cookie, nullptr));
        if (!r)
            continue;
        const QByteArray name(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
        names_.insert(a, name);
        atoms_.insert(name, a);
    }
    QList<QByteArray> out;
    for (quint32 a : atoms) {
        const auto found = names_.constFind(a);
        if (found != names_.constEnd())
            out.append(*found);
    }
    return out;
}

quint32 X11Selection::owner()
{
    if (!c_)
        return 0;
    auto r = own(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    return r ? r->owner : 0;
}

void* X11Selection::nextEvent(TransferClock& clock)
{
    for (;;) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            take(e);
            return e;
        }
        if (xcb_connection_has_error(c_))
            throw PlatformError(QStringLiteral(u"クリップボードを開けません。(X サーバーとの接続が切れました)"));
        const int wait = clock.remaining();
        if (wait <= 0)
            return nullptr;
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        ::poll(&p, 1, wait);
    }
}

void X11Selection::retire()
{
    xcb_delete_property(c_, window_, property_);
    xcb_flush(c_);
    // The owner may still answer, or go on sending pieces, into this property: later
    // transfers use another one, so nothing of this one is ever taken for their data.
    property_ = atom("PASTREL_SELECTION_" + QByteArray::number(++retired_));
    drain();
}

void X11Selection::noAnswer(bool midway, const TransferClock& clock)
{
    if (!watchedAlive())
        ended(midway);
    retire();
    stalledAt_ = ownerChanges_;
    stallText_ = ReadStalledText(clock);
    throw PlatformError(ReadRanOutText(clock, midway));
}

void X11Selection::tooLarge()
{
    retire();
    // Asking again would take in as much once more.
    stalledAt_ = ownerChanges_;
    stallText_ = ReadTooLargeText();
    throw PlatformError(stallText_);
}

void X11Selection::ended(bool midway)
{
    retire();
    if (midway)
        throw PlatformError(
            QStringLiteral(u"クリップボードのデータを最後まで受け取れませんでした。(ほかのプログラムが転送を中止しました)"));
    throw PlatformError(QStringLiteral(u"クリップボードを開けません。(ほかのプログラムが転送を中止しました)"));
}

bool X11Selection::watchedAlive()
{
    ownerLeft_ = false;
    if (watched_ == 0)
        return true;
    // Also without the fixes extension: an owner whose window is gone has quit.
    xcb_generic_error_t* error = nullptr;
    auto r = own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, watched_), &error));
    std::free(error);
    return r != nullptr;
}

QByteArray X11Selection::property(quint32* type, qint64 budget, int* format)
{
    QByteArray bytes;
    uint32_t offset = 0;
    for (;;) {
        auto r = own(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset, kPieceUnits), nullptr));
        if (!r)
            throw PlatformError(QStringLiteral(u"クリップボードのデータを読み込めません。"));
        *type = r->type;
        if (format)
            *format = r->format;
        const int length = xcb_get_property_value_length(r.get());
        // The first reply tells the whole size: refuse before taking in any of it.
        if (offset == 0 && r->type != incr_ && qint64(length) + qint64(r->bytes_after) > budget)
            tooLarge();
        // Growing by appends would copy the whole at each step and hold it twice meanwhile.
        if (offset == 0 && r->bytes_after)
            bytes.reserve(qsizetype(length) + qsizetype(r->bytes_after));
        bytes.append(static_cast<const char*>(xcb_get_property_value(r.get())), length);
        if (r->bytes_after == 0)
            break;
        offset += uint32_t(length / 4);
    }
    xcb_delete_property(c_, window_, property_);
    xcb_flush(c_);
    return bytes;
}

std::optional<X11Selection::Data> X11Selection::read(const QByteArray& target)
{
    if (!c_)
        throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
    const quint32 targetAtom = atom(target);
    if (targetAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const qint64 cap = limits_.maxBytes > 0 ? limits_.maxBytes : MachineReadCap();
    drain();
    watched_ = owner();
    ownerLeft_ = false;
    struct Unwatch {
        quint32& w;
        ~Unwatch() { w = 0; }
    } unwatch{watched_};
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, targetAtom, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);

    TransferClock clock(limits_);
    std::optional<bool> granted;
    while (!granted) {
        auto e = own(static_cast<xcb_generic_event_t*>(nextEvent(clock)));
        if (ownerLeft_ && !watchedAlive())
            ended(false);
        if (!e)
            noAnswer(false, clock);
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
        if (n->requestor == window_ && n->selection == clipboard_ && n->target == targetAtom
            && (n->property == property_ || n->property == XCB_ATOM_NONE))
            granted = n->property != XCB_ATOM_NONE;
    }
    if (!*granted)
        return std::nullopt;

    Data data;
    quint32 type = XCB_ATOM_NONE;
    try {
        data.bytes = property(&type, cap, &data.format);

        if (type == incr_) {
            // The owner sends the data in pieces, each announced by a new value of our
            // property, and ends with an empty piece. Deleting the announcement (done above)
            // starts it. The announced size is the least it will send.
            uint32_t announced = 0;
            if (data.bytes.size() >= qsizetype(sizeof announced))
                std::memcpy(&announced, data.bytes.constData(), sizeof announced);
            if (qint64(announced) > cap)
                tooLarge();
            data.bytes.clear();
            // The pieces are kept apart and joined once at the end: a growing buffer would be
            // copied as it grows and held twice meanwhile.
            std::deque<QByteArray> pieces;
            qint64 received = 0;
            clock.idle.restart();
            for (;;) {
                auto e = own(static_cast<xcb_generic_event_t*>(nextEvent(clock)));
                if (ownerLeft_ && !watchedAlive())
                    ended(true);
                if (!e)
                    noAnswer(true, clock);
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    continue;
                const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e.get());
                if (n->window != window_ || n->atom != property_ || n->state != XCB_PROPERTY_NEW_VALUE)
                    continue;
                clock.idle.restart();
                int format = 8;
                QByteArray piece = property(&type, cap - received, &format);
                if (piece.isEmpty())
                    break;
                data.format = format;
                received += piece.size();
                pieces.push_back(std::move(piece));
            }
            data.bytes.reserve(qsizetype(received));
            while (!pieces.empty()) {
                data.bytes.append(pieces.front());
                pieces.pop_front();
            }
        }
    } catch (const std::bad_alloc&) {
        // Whatever was taken in is freed by now; the owner's data is refused like one too large.
        data.bytes = QByteArray();
        tooLarge();
    }
    const QList<QByteArray> typeName = atomNames({type});
    data.type = typeName.isEmpty() ? QByteArray() : typeName.first();
    return data;
}

QList<QByteArray> X11Selection::targets()
{
    const std::optional<Data> data = read("TARGETS");
    if (!data)
        return {};
    QList<quint32> atoms;
    const qsizetype count = data->bytes.size() / qsizetype(sizeof(uint32_t));
    atoms.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        uint32_t a;
        std::memcpy(&a, data->bytes.constData() + i * sizeof a, sizeof a);
        atoms.append(a);
    }
    return atomNames(atoms);
}

bool X11Selection::saveToManager(const std::function<void()>& serve, int ms)
{
    if (!c_)
        return false;
    const quint32 manager = atom("CLIPBOARD_MANAGER");
    const quint32 save = atom("SAVE_TARGETS");
    auto r = own(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, manager), nullptr));
    if (!r || r->owner == XCB_NONE)
        return false;
    // No list of targets in the property: the manager keeps every one.
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, manager, save, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    QElapsedTimer t;
    t.start();
    for (;;) {
        serve();
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            take(e);
            auto event = own(e);
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                continue;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            if (n->requestor == window_ && n->selection == manager && n->target == save) {
                xcb_delete_property(c_, window_, property_);
                xcb_flush(c_);
                return n->property != XCB_ATOM_NONE;
            }
        }
        if (xcb_connection_has_error(c_))
            return false;
        if (t.elapsed() >= ms) {
            retire();
            return false;
        }
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        ::poll(&p, 1, 5);
    }
}
