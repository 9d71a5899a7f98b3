#pragma once

#include "platform/posix/ReadLimits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct xcb_connection_t;

// Reads the CLIPBOARD selection of another program over an X connection of its own, so that
// a transfer ends either whole or as a failure. Qt's reader hands back empty data both for
// an empty text and for an owner that never sent anything.
class X11Selection {
public:
    using Limits = ReadLimits;
    struct Data {
        QByteArray bytes;
        QByteArray type; // the type the owner gave its data (UTF8_STRING, STRING, ...)
        int format = 8;  // its unit: 8, 16 or 32 bits
    };

    // Opens the display of DISPLAY; isOpen() tells whether that worked.
    explicit X11Selection(Limits limits);
    ~X11Selection();
    X11Selection(const X11Selection&) = delete;
    X11Selection& operator=(const X11Selection&) = delete;

    bool isOpen() const { return c_ != nullptr; }
    // The window owning the clipboard; 0 for none.
    quint32 owner();
    // The targets the owner offers; throws PlatformError when it does not answer in time.
    QList<QByteArray> targets();
    // One target's data; nullopt when the owner refuses the conversion. Throws PlatformError
    // when the transfer does not complete.
    std::optional<Data> read(const QByteArray& target);
    // True while the clipboard still belongs to the ownership whose transfer ran out (or
    // was too large): it is not asked again until the clipboard changes hands (or its owner
    // takes it anew). stallText() says why, as the failure of every call meanwhile.
    bool stalled();
    // Asks the desktop's clipboard manager to keep a copy of the clipboard, calling serve
    // meanwhile so that our own owner can answer the manager's reads. True once the manager
    // says it has it; false with no manager, a refusal, or no answer within ms.
    bool saveToManager(const std::function<void()>& serve, int ms);
    const QString& stallText() const { return stallText_; }

private:
    quint32 atom(const QByteArray& name);
    QList<QByteArray> atomNames(const QList<quint32>& atoms);
    // The next event of ours; nullptr when none came in time (the caller owns the event).
    void* nextEvent(TransferClock& clock);
    // Counts the owner changes among the events read.
    void take(const void* event);
    void drain();
    // Our property's value, deleted after; refuses one of more than budget bytes before
    // fetching it.
    QByteArray property(quint32* type, qint64 budget, int* format = nullptr);
    // Gives up the property of a transfer that did not complete.
    void retire();
    [[noreturn]] void noAnswer(bool midway, const TransferClock& clock);
    [[noreturn]] void tooLarge();
    [[noreturn]] void ended(bool midway);
    // Whether the window that owned the clipboard when the read began still exists.
    bool watchedAlive();

    Limits limits_;
    xcb_connection_t* c_ = nullptr;
    quint32 window_ = 0;
    quint32 clipboard_ = 0;
    quint32 property_ = 0;
    quint32 incr_ = 0;
    int retired_ = 0; // properties given up after a transfer that did not complete
    int fixesEvent_ = -1;     // the event code of owner changes; -1 without the extension
    qint64 ownerChanges_ = 0; // owner changes seen so far
    qint64 stalledAt_ = -1;   // ownerChanges_ when a transfer last ran out
    QString stallText_;
    quint32 watched_ = 0;     // the owner being read from
    bool ownerLeft_ = false;  // an owner destroyed its window or closed its connection
    QHash<QByteArray, quint32> atoms_;
    QHash<quint32, QByteArray> names_;
};
