#pragma once

#include "platform/posix/ReadLimits.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct wl_display;
struct wl_proxy;

// The clipboard of a Wayland seat through the compositor's data-control protocol, on a
// connection of its own: read and set without a window or the focus, so that a read ends
// either whole or as a failure, and a set is known to have been taken. The compositor must
// offer ext_data_control_manager_v1 or zwlr_data_control_manager_v1; GNOME and weston offer
// neither, and isOpen() is false there.
class WaylandClipboard {
public:
    using Limits = ReadLimits;
    // One type of the data we offer and its bytes.
    using Item = QPair<QByteArray, QByteArray>;

    // Connects to the compositor of WAYLAND_DISPLAY (none when it is not set).
    explicit WaylandClipboard(Limits limits);
    ~WaylandClipboard();
    WaylandClipboard(const WaylandClipboard&) = delete;
    WaylandClipboard& operator=(const WaylandClipboard&) = delete;

    // Connected, and the compositor offers data-control and a seat.
    bool isOpen() const;
    // The data-control global bound: "ext_data_control_manager_v1" or
    // "zwlr_data_control_manager_v1"; empty when not open.
    QByteArray protocol() const;

    // The MIME types of the current selection, in the owner's order; empty for none.
    QList<QByteArray> mimeTypes();
    // One type's data; nullopt when the selection does not offer it. Throws PlatformError
    // when the transfer does not complete, is too large, or the owner stalled before.
    std::optional<QByteArray> read(const QByteArray& mime);
    // True while the selection is still the one whose transfer ran out (or was too large):
    // it is not asked again until the selection changes. stallText() says why, as the
    // failure of every read meanwhile.
    bool stalled();
    const QString& stallText() const { return stallText_; }

    // Makes our data the selection; the first item of a type is the one served. No items
    // clear the selection. Throws PlatformError when not open or the compositor is gone.
    void set(const QList<Item>& items);
    void clear();
    // True while the selection is our data: our source has not been cancelled.
    bool ownedByUs();

    // Serves the reads of our data until our source is cancelled and nothing is left to
    // write, or ms passed (-1: no limit), or the compositor is gone. Without an event loop of
    // the toolkit this is what answers other programs. False when it ended on the time.
    bool serve(int ms);
    // Hands our data to the keeper program, which serves it after we have ended: starts it
    // and answers its reads. The keeper's pid once it has taken the selection over within
    // ms; 0 when it could not start, ended, or took longer.
    qint64 handToKeeper(const QString& keeper, int ms);

private:
    struct Offer;
    struct Source;
    struct Writer;
    struct Wire;
    struct Events; // the listeners of the protocol objects

    // Reads and dispatches the compositor's events and writes what is pending, waiting up to
    // ms (0: only what is there). When fd is given, waits for it too and returns its revents.
    short step(int ms, int fd = -1, short events = 0);
    // Waits until the compositor has handled every request so far; false when it did not
    // answer in time.
    bool roundTrip();
    void requireOpen();
    [[noreturn]] void connectionLost();
    [[noreturn]] void noAnswer(bool midway, const TransferClock& clock);
    [[noreturn]] void tooLarge();
    void startWriter(int fd, const QByteArray& bytes);
    // Writes what the reader takes now; true when the writer is done (all written or failed).
    bool pump(Writer& w);
    void dropFinishedWriters();
    void dropSource();

    Limits limits_;
    wl_display* display_ = nullptr;
    wl_proxy* registry_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* seat_ = nullptr;
    wl_proxy* device_ = nullptr;
    const Wire* wire_ = nullptr; // the interfaces of the protocol bound
    bool broken_ = false;        // the connection failed or the device finished
    std::vector<std::unique_ptr<Offer>> introduced_; // offers not yet made a selection
    std::unique_ptr<Offer> selection_;
    std::unique_ptr<Offer> primary_;
    std::unique_ptr<Source> source_;
    std::vector<std::unique_ptr<Writer>> writers_;
    qint64 selectionChanges_ = 0;
    qint64 stalledAt_ = -1;
    QString stallText_;
    quint32 seatName_ = 0, wlrName_ = 0, wlrVersion_ = 0, extName_ = 0; // globals announced
    std::unique_ptr<class QSocketNotifier> notifier_;
};
