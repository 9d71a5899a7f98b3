#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QMimeData;

// What a window system gives the clipboard service: a look at what stands on the clipboard,
// reads of another program's data within the limits, and taking the clipboard for our data.
// Every read may throw PlatformError (an owner that does not answer, data too large).
class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;

    enum class Ownership { Ours, NotOurs, Unknown };
    // Whether our data stands on the clipboard. Unknown where the system cannot say; a caller
    // takes that as "not ours".
    virtual Ownership ownership() = 0;

    // What the clipboard holds now: data handed over whole (our own, or all a system without
    // reads of its own gives), or another program's targets to be read one by one.
    struct Look {
        const QMimeData* whole = nullptr; // nullptr with no targets: the clipboard is empty
        QList<QByteArray> targets;
        bool byTarget = false;
    };
    virtual Look look() = 0;

    struct Data {
        QByteArray bytes;
        QByteArray type; // the type the owner gave its data
    };
    // One target of another program's data; nullopt when the owner refuses the conversion.
    virtual std::optional<Data> read(const QByteArray& target) = 0;
    // A text in an encoding of this window system's own; nullopt for one it does not know.
    virtual std::optional<QString> ownText(const QByteArray& how, const QByteArray& bytes)
    {
        (void)how;
        (void)bytes;
        return std::nullopt;
    }

    // Puts the data that make() builds on the clipboard (make may be called more than once);
    // false when the clipboard did not take it.
    virtual bool set(const std::function<QMimeData*()>& make) = 0;
    // Empties the clipboard; false when another program's data still stands there.
    virtual bool clear() = 0;
    // False while the system refuses a set from this program (a Wayland compositor takes the
    // selection only with the serial of a key or button event the program has had);
    // whenSettable runs f once a set can succeed: at once where it always can.
    virtual bool settable() { return true; }
    virtual void whenSettable(std::function<void()> f) { f(); }
    // At exit: what we own stays on the clipboard after the program has ended, where the
    // system does not keep it by itself. Throws PlatformError when it cannot.
    virtual void outliveExit() {}
};
