#pragma once

#include "platform/ClipboardCodec.h"
#include "platform/ClipboardService.h"
#include "platform/ClipboardSource.h"

#include <memory>

// The clipboard service of every window system: the codec over the system's source.
class SourcedClipboard : public ClipboardService {
public:
    explicit SourcedClipboard(std::unique_ptr<ClipboardSource> source);
    ~SourcedClipboard() override;

    bool ClipboardHasFormat(ClipFormat format) override;
    QString ClipboardGetText() override;
    void ClipboardSetText(const QString& text) override;
    Picture ClipboardGetPicture(ClipFormat format) override;
    void ClipboardSetPicture(const Picture& picture, ClipFormat format) override;
    void ClipboardClear() override;
    bool ClipboardTextIsSecret() override;
    void ClipboardOutliveExit() override;
    bool ClipboardSettable() override;
    void ClipboardWhenSettable(std::function<void()> f) override;

    ClipboardSource& source() { return *source_; }

private:
    class Reader;
    class WholeReader;
    class TargetReader;
    // What stands on the clipboard now, read afresh; throws for an owner that does not answer.
    std::unique_ptr<Reader> reader();
    // The clipboard's data in our formats but the one about to be set.
    ClipboardCodec::Held carried(ClipFormat replaced);
    void offer(const ClipboardCodec::Held& held);

    std::unique_ptr<ClipboardSource> source_;
};
