#pragma once

#include "platform/x11/X11Selection.h"

#include <QByteArray>
#include <QList>
#include <vector>

struct xcb_connection_t;
struct xcb_selection_request_event_t;

// Owns the CLIPBOARD selection on a connection of its own and serves data held in memory:
// what a program that exits leaves behind when no clipboard manager takes it. It serves
// every target it holds, TARGETS, TIMESTAMP and MULTIPLE, large data incrementally, until
// another program takes the clipboard or the display closes.
class X11ClipboardKeeper {
public:
    // Opens the display of DISPLAY and learns the server's time: the clipboard is taken as
    // of then, so an owner that came after the data was read is never displaced.
    X11ClipboardKeeper();
    ~X11ClipboardKeeper();
    X11ClipboardKeeper(const X11ClipboardKeeper&) = delete;
    X11ClipboardKeeper& operator=(const X11ClipboardKeeper&) = delete;

    bool isOpen() const { return c_ != nullptr; }
    // Targets that describe the selection rather than hold its data; never kept.
    static bool isMetaTarget(const QByteArray& target);
    void add(const QByteArray& target, const X11Selection::Data& data);
    // A picture type made from the PNG held, when first asked for, as the toolkit makes it:
    // some types of a large picture take seconds to make, which the program's exit would
    // otherwise wait for. False when the type cannot be made.
    bool addFromPng(const QByteArray& target);
    bool isEmpty() const { return held_.empty(); }
    // False when another program took the clipboard since this keeper was made.
    bool takeOver();
    // Answers requests until the clipboard changes hands or the display closes.
    void serve();

private:
    struct Held {
        quint32 target;
        quint32 type;
        int format;
        QByteArray bytes;
        bool fromPng = false; // made when first asked for
    };
    // An incremental transfer: the next piece goes when the requestor has taken the last.
    struct Transfer {
        quint32 requestor;
        quint32 property;
        const Held* held;
        qsizetype sent = 0;
        bool done = false; // the empty closing piece is sent
    };

    quint32 atom(const QByteArray& name);
    Held* find(quint32 target);
    // Makes a picture type from the PNG; false when that fails.
    bool render(Held& h);
    // Puts one answer in place; false when the target is refused.
    bool answer(quint32 requestor, quint32 property, quint32 target);
    void request(const xcb_selection_request_event_t& req);
    void nextPiece(quint32 window, quint32 property);

    xcb_connection_t* c_ = nullptr;
    quint32 window_ = 0;
    quint32 clipboard_ = 0;
    quint32 targets_ = 0, timestamp_ = 0, multiple_ = 0, incr_ = 0, atomPair_ = 0;
    quint32 time_ = 0;
    qsizetype piece_ = 0; // largest property written at once
    std::vector<Held> held_;
    std::vector<Transfer> transfers_;
};
