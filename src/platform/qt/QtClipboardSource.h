#pragma once

#include "platform/ClipboardSource.h"
#include "platform/SourcedClipboard.h"

#include <QPointer>

class QClipboard;
class QMimeData;

// Qt's own clipboard, for a window system without a source of its own: Qt hands another
// program's data over whole, and says as much about ownership as the platform tells it.
class QtClipboardSource : public ClipboardSource {
public:
    QtClipboardSource();

    // Ours only where the platform says it owns the clipboard and the clipboard still holds
    // the data we set; Unknown when it holds our data but the platform keeps no owner.
    Ownership ownership() override;
    Look look() override;
    std::optional<Data> read(const QByteArray& target) override;
    bool set(const std::function<QMimeData*()>& make) override;
    bool clear() override;

private:
    QClipboard* clipboard_;
    // The data we set last; the clipboard deletes it when another owner replaces it.
    QPointer<QMimeData> ours_;
};

// The clipboard service on Qt's clipboard alone.
class QtClipboardService : public SourcedClipboard {
public:
    QtClipboardService() : SourcedClipboard(std::make_unique<QtClipboardSource>()) {}
};
