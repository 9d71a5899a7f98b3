/*
 * Holds a copy of the clipboard's data on an X connection of its own and serves it to other
 * programs. The constructor fetches a server time, add and addFromPng fill held_, takeOver claims
 * the selection as of that time, and serve then answers requests until another owner appears or
 * the display closes. A request goes through answer, which writes small data at once and registers
 * large data in transfers_, where nextPiece carries it on as the requestor deletes each piece.
 * Transfers point at entries of held_, so those must stay in place while serve runs.
 */
#include "platform/x11/X11ClipboardKeeper.h"

#include "platform/x11/X11Connection.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Larger data goes incrementally, in pieces of this size.
constexpr qsizetype kLargestPiece = 256 * 1024;
} // namespace

X11ClipboardKeeper::X11ClipboardKeeper()
{
    // Property changes must be selected on our window, or the wait for the time stamp below would
    // never end.
    const X11OwnWindow opened = OpenX11OwnWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (!opened.connection)
        return;
    c_ = opened.connection;
    window_ = opened.window;
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    timestamp_ = atom("TIMESTAMP");
    multiple_ = atom("MULTIPLE");
    incr_ = atom("INCR");
    atomPair_ = atom("ATOM_PAIR");
    // The request header and the property's own fields stay below the server's limit.
    const qsizetype largest = qsizetype(xcb_get_maximum_request_length(c_)) * 4 - 64;
    // The server counts its limit in units of four bytes: 65535 units give 262140 - 64 = 262076
    // bytes, just below kLargestPiece. Rounding down to a multiple of four keeps a piece from
    // splitting a 16 or 32 bit unit.
    piece_ = std::min(kLargestPiece, largest) & ~qsizetype(3);

    // A property change on our window comes back with the server's time.
    const quint32 stamp = atom("PASTREL_KEEPER_TIME");
    // Appending nothing leaves the property's contents alone but still raises the event.
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c_);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
        auto event = own(e);
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        if (n->window == window_ && n->atom == stamp) {
            time_ = n->time;
            return;
        }
    }
    // The display closed before it answered.
    xcb_disconnect(c_);
    // With c_ null, add, addFromPng, takeOver and serve return at once and the destructor does not
    // disconnect again.
    c_ = nullptr;
}

X11ClipboardKeeper::~X11ClipboardKeeper()
{
    if (c_)
        xcb_disconnect(c_);
}

// Targets that belong to the selection protocol and carry no clipboard data. add skips them, so
// that they cannot stand beside the answers this class makes itself.
bool X11ClipboardKeeper::isMetaTarget(const QByteArray& target)
{
    static const QList<QByteArray> meta{"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INCR"};
    return meta.contains(target);
}

quint32 X11ClipboardKeeper::atom(const QByteArray& name)
{
    return InternX11Atom(c_, name);
}

void X11ClipboardKeeper::add(const QByteArray& target, const X11Selection::Data& data)
{
    if (!c_ || isMetaTarget(target))
        return;
    const quint32 t = atom(target);
    const quint32 type = data.type.isEmpty() ? t : atom(data.type);
    // A format other than 16 or 32 is held as bytes. The data must be whole units: 6 bytes at
    // format 32 leave a remainder of 2 and are dropped.
    const int format = data.format == 16 || data.format == 32 ? data.format : 8;
    if (t == XCB_ATOM_NONE || type == XCB_ATOM_NONE || data.bytes.size() % (format / 8) != 0)
        return;
    held_.push_back({t, type, format, data.bytes});
}

namespace {
// The toolkit offers a picture as "image/" and the name of each type it can write, and
// makes that type when asked.
QByteArray writerFormat(const QByteArray& target)
{
    // "image/jpeg" gives "JPEG" when Qt has a writer for it; an empty result means the target
    // cannot be made.
    if (!target.startsWith("image/"))
        return {};
    const QByteArray format = target.mid(6).toLower();
    return QImageWriter::supportedImageFormats().contains(format) ? format.toUpper() : QByteArray();
}
} // namespace

// Only notes that the target can be made; render encodes it at the first request, so formats
// nobody asks for cost nothing. An entry for image/png with real bytes must be held by then.
bool X11ClipboardKeeper::addFromPng(const QByteArray& target)
{
    if (!c_ || writerFormat(target).isEmpty())
        return false;
    const quint32 t = atom(target);
    if (t == XCB_ATOM_NONE)
        return false;
    held_.push_back({t, t, 8, QByteArray(), true});
    return true;
}

// Fills in an entry left by addFromPng. Success clears fromPng, so the bytes are reused by later
// requests; after a failure the flag stays and the next request tries again.
bool X11ClipboardKeeper::render(Held& h)
{
    const Held* png = find(atom("image/png"));
    auto name = own(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, h.target), nullptr));
    // An image/png entry that is itself still to be made has no bytes to start from.
    if (!png || png->fromPng || !name)
        return false;
    const QByteArray format =
        writerFormat(QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
    const QImage image = QImage::fromData(png->bytes, "PNG");
    if (image.isNull() || format.isEmpty())
        return false;
    QBuffer buffer(&h.bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format.constData())) {
        // A failed save may have left part of a picture here.
        h.bytes.clear();
        return false;
    }
    h.fromPng = false;
    return true;
}

// When a target is held twice, the first entry is the one served.
X11ClipboardKeeper::Held* X11ClipboardKeeper::find(quint32 target)
{
    for (Held& h : held_) {
        if (h.target == target)
            return &h;
    }
    return nullptr;
}

bool X11ClipboardKeeper::takeOver()
{
    if (!c_)
        return false;
    // As of the time the data was read: the server refuses it when anyone took the
    // clipboard since.
    xcb_set_selection_owner(c_, window_, clipboard_, time_);
    // Setting the owner has no reply and a refusal is silent, so the server is asked who owns the
    // clipboard now.
    auto r = own(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    return r && r->owner == window_;
}

// Writes the data for one target to the requestor's property. False means nothing was written, and
// request reports that as a refusal.
bool X11ClipboardKeeper::answer(quint32 requestor, quint32 property, quint32 target)
{
    if (target == targets_) {
        std::vector<uint32_t> list{targets_, timestamp_, multiple_};
        for (const Held& h : held_)
            list.push_back(h.target);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32, uint32_t(list.size()),
                            list.data());
        return true;
    }
    if (target == timestamp_) {
        const uint32_t t = time_;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &t);
        return true;
    }
    Held* h = find(target);
    if (!h || (h->fromPng && !render(*h)))
        return false;
    if (h->bytes.size() <= piece_) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, h->type, uint8_t(h->format),
                            uint32_t(h->bytes.size() / (h->format / 8)), h->bytes.constData());
        return true;
    }
    // Each piece follows when the requestor deletes the property.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the INCR property is written, so that its deletion, the signal for the first
    // piece, cannot be missed.
    xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &mask);
    // The INCR property has 32 bits for the size, so a larger one is capped.
    const uint32_t size = uint32_t(std::min<qsizetype>(h->bytes.size(), 0xffffffff));
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &size);
    // A repeated request for the same property starts over; an old entry left here would be found
    // first by nextPiece.
    std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    transfers_.push_back({requestor, property, h});
    return true;
}

void X11ClipboardKeeper::request(const xcb_selection_request_event_t& req)
{
    // Obsolete requestors name no property: the target's name stands for it.
    const quint32 property = req.property == XCB_ATOM_NONE ? req.target : req.property;
    bool granted = false;
    // MULTIPLE without a property has no list to read; it goes to answer, which holds no such
    // target and refuses it.
    if (req.selection == clipboard_ && req.target == multiple_ && req.property != XCB_ATOM_NONE) {
        // Pairs of target and property; a refused target gets None for its property.
        auto r = own(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, req.requestor, req.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x10000), nullptr));
        if (r && r->format == 32) {
            const int count = xcb_get_property_value_length(r.get()) / 4;
            // An odd atom at the end is dropped: 5 atoms give 5 / 2 * 2 = 4, two pairs.
            std::vector<uint32_t> pairs(size_t(count / 2 * 2));
            std::memcpy(pairs.data(), xcb_get_property_value(r.get()), pairs.size() * 4);
            for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
                // MULTIPLE inside MULTIPLE is refused rather than followed.
                if (pairs[i] == multiple_ || !answer(req.requestor, pairs[i + 1], pairs[i]))
                    pairs[i + 1] = XCB_ATOM_NONE;
            }
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req.requestor, req.property, atomPair_, 32,
                                uint32_t(pairs.size()), pairs.data());
            // Granted even when single pairs were refused; the list written back tells which.
            granted = true;
        }
    } else if (req.selection == clipboard_) {
        granted = answer(req.requestor, property, req.target);
    }
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req.time;
    n.requestor = req.requestor;
    n.selection = req.selection;
    n.target = req.target;
    n.property = granted ? property : xcb_atom_t(XCB_ATOM_NONE);
    // Sent for refusals too, since the requestor waits for it. It must follow the property writes,
    // because the requestor reads the property once notified.
    xcb_send_event(c_, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c_);
}

// Called at each deletion. With pieces of 262144 bytes, data of 600000 goes out as 262144, 262144,
// 75712 and 0; the deletion of the empty one removes the transfer.
void X11ClipboardKeeper::nextPiece(quint32 window, quint32 property)
{
    const auto t = std::find_if(transfers_.begin(), transfers_.end(),
                                [&](const Transfer& x) { return x.requestor == window && x.property == property; });
    if (t == transfers_.end())
        return;
    if (t->done) {
        transfers_.erase(t);
        // The event mask is one per window, so it stays while another transfer to the same
        // requestor is under way.
        if (std::none_of(transfers_.begin(), transfers_.end(), [&](const Transfer& x) { return x.requestor == window; })) {
            const uint32_t none = 0;
            xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &none);
        }
        xcb_flush(c_);
        return;
    }
    const Held& h = *t->held;
    const qsizetype n = std::min(piece_, h.bytes.size() - t->sent);
    // The closing piece is empty.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, property, h.type, uint8_t(h.format),
                        uint32_t(n / (h.format / 8)), h.bytes.constData() + t->sent);
    t->sent += n;
    t->done = n == 0;
    xcb_flush(c_);
}

void X11ClipboardKeeper::serve()
{
    if (!c_)
        return;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
        auto event = own(e);
        // The high bit only marks events sent by another client.
        switch (e->response_type & 0x7f) {
        case 0: {
            // A requestor that went away mid-transfer: its transfers end with it.
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(e);
            // Requests here are sent unchecked, so their errors arrive among the events; for this
            // one resource_id is the missing window.
            if (error->error_code == XCB_WINDOW)
                std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == error->resource_id; });
            break;
        }
        case XCB_SELECTION_REQUEST:
            request(*reinterpret_cast<const xcb_selection_request_event_t*>(e));
            break;
        case XCB_SELECTION_CLEAR:
            if (reinterpret_cast<const xcb_selection_clear_event_t*>(e)->selection == clipboard_)
                return;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            // Our own writes to a requestor's property raise this event as well, but with the
            // state of a new value. Acting on those would overwrite a piece before it was read.
            if (n->state == XCB_PROPERTY_DELETE && n->window != window_)
                nextPiece(n->window, n->atom);
            break;
        }
        default:
            break;
        }
    }
    // The display closed.
}
