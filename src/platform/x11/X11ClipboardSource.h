#pragma once

#include "platform/ClipboardSource.h"
#include "platform/SourcedClipboard.h"
#include "platform/x11/X11Selection.h"

#include <QWindow>
#include <memory>

class QClipboard;

// The X11 clipboard. Our own data is set and served through Qt's clipboard; another program's
// is read with X11Selection, so a transfer that does not complete is a failure and never an
// empty text or picture. At exit our data is handed to the clipboard manager, or else to the
// keeper, since an X11 selection lives only as long as its owner.
class X11ClipboardSource : public ClipboardSource {
public:
    // keeper: the program that serves our clipboard content after exit when no clipboard
    // manager takes it (empty: none).
    explicit X11ClipboardSource(X11Selection::Limits limits = {}, QString keeper = {});
    ~X11ClipboardSource() override;

    Ownership ownership() override;
    Look look() override;
    std::optional<Data> read(const QByteArray& target) override;
    std::optional<QString> ownText(const QByteArray& how, const QByteArray& bytes) override;
    bool set(const std::function<QMimeData*()>& make) override;
    bool clear() override;
    void outliveExit() override;

    // pastrel-keeper beside the executable.
    static QString keeperBesideExecutable();

private:
    void refreshServerTime();
    // Whether one of our windows owns the clipboard (wanted true), or at least no other
    // program does (wanted false).
    bool ownedByUs(bool wanted);
    // The X11 window owning the clipboard; 0 for none.
    quint32 x11Owner();

    QString keeper_;
    quint32 clipboardAtom_ = 0;
    std::unique_ptr<X11Selection> selection_;

    QClipboard* clipboard_;
    std::unique_ptr<QWindow> stamp_;
    int stamps_ = 0;
};

// The clipboard service on X11.
class X11ClipboardService : public SourcedClipboard {
public:
    explicit X11ClipboardService(X11Selection::Limits limits = {}, QString keeper = {})
        : SourcedClipboard(std::make_unique<X11ClipboardSource>(limits, std::move(keeper)))
    {
    }
};
