#pragma once

#include "platform/ClipboardSource.h"
#include "platform/SourcedClipboard.h"

#include <QPointer>
#include <memory>
#include <vector>

class QClipboard;
class QMimeData;

// Qt's own clipboard, for a window system without a source of its own: Qt hands another
// program's data over whole, and says as much about ownership as the platform tells it.
class QtClipboardSource : public ClipboardSource {
public:
    // setsNeedInput: the compositor takes the selection only with the serial of an input event
    // (Qt on Wayland sets it with the serial of the last key or button event; before any there
    // is none, the compositor refuses, and Qt would go on handing back our refused data as the
    // clipboard). Sets then wait for the first key or button event the program gets.
    explicit QtClipboardSource(bool setsNeedInput = false);
    ~QtClipboardSource() override;

    // Ours only where the platform says it owns the clipboard and the clipboard still holds
    // the data we set; Unknown when it holds our data but the platform keeps no owner. (On
    // Wayland Qt owns it while the compositor has not cancelled our data source: a refused
    // set is never cancelled, which is why sets wait for input there.)
    Ownership ownership() override;
    Look look() override;
    std::optional<Data> read(const QByteArray& target) override;
    bool set(const std::function<QMimeData*()>& make) override;
    bool clear() override;
    bool settable() override;
    void whenSettable(std::function<void()> f) override;

private:
    class InputWatch;
    void inputArrived();

    QClipboard* clipboard_;
    // Set only while sets wait for the first input; gone once it came.
    std::unique_ptr<InputWatch> watch_;
    std::vector<std::function<void()>> waiting_;
    // The data we set last; the clipboard deletes it when another owner replaces it.
    QPointer<QMimeData> ours_;
};

// The clipboard service on Qt's clipboard alone.
class QtClipboardService : public SourcedClipboard {
public:
    explicit QtClipboardService(bool setsNeedInput = false)
        : SourcedClipboard(std::make_unique<QtClipboardSource>(setsNeedInput))
    {
    }
};
