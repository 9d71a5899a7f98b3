#pragma once

#include "platform/ClipboardSource.h"
#include "platform/SourcedClipboard.h"
#include "platform/wayland/WaylandClipboard.h"

#include <QMimeData>
#include <memory>

// The clipboard of a Wayland seat through data-control: another program's data is read type
// by type within the limits, ours is served from our own connection, and ownership is known
// (our source has not been cancelled). At exit our data goes to the keeper, since the
// compositor drops a selection whose owner has ended.
class WaylandClipboardSource : public ClipboardSource {
public:
    // keeper: the program that serves our clipboard content after exit (empty: none).
    explicit WaylandClipboardSource(WaylandClipboard::Limits limits = {}, QString keeper = {});
    ~WaylandClipboardSource() override;

    // Whether the compositor offers data-control: without it this source cannot work.
    bool isOpen() const { return clipboard_.isOpen(); }

    Ownership ownership() override;
    Look look() override;
    std::optional<Data> read(const QByteArray& target) override;
    bool set(const std::function<QMimeData*()>& make) override;
    bool clear() override;
    void outliveExit() override;

    // The types and bytes we offer for data: every format it holds, a picture as PNG.
    static QList<WaylandClipboard::Item> itemsOf(const QMimeData& data);
    // pastrel-wl-keeper beside the executable.
    static QString keeperBesideExecutable();

private:
    WaylandClipboard clipboard_;
    QString keeper_;
    std::unique_ptr<QMimeData> ours_; // what we set last, handed out whole while it is ours
};

// The clipboard service on a Wayland compositor with data-control.
class WaylandClipboardService : public SourcedClipboard {
public:
    explicit WaylandClipboardService(WaylandClipboard::Limits limits = {}, QString keeper = {})
        : SourcedClipboard(std::make_unique<WaylandClipboardSource>(limits, std::move(keeper)))
    {
    }
};
