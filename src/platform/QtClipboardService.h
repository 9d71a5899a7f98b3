#pragma once

#include "platform/ClipboardService.h"

class QClipboard;

// The system clipboard through QClipboard. Text is text/plain (UTF-8), bitmaps are images,
// metafiles are placeable WMF bytes under the names office suites and image tools use.
class QtClipboardService : public ClipboardService {
public:
    QtClipboardService();

    bool ClipboardHasFormat(int format) override;
    QString ClipboardGetText() override;
    void ClipboardSetText(const QString& text) override;
    Picture ClipboardGetPicture(int format) override;
    void ClipboardSetPicture(const Picture& picture, int format) override;
    void ClipboardClear() override;
    bool ClipboardTextIsSecret() override;

    // Mime types a metafile is offered under, and read from, in this order.
    static const QStringList& metafileMimeTypes();

private:
    struct Held;
    Held current() const;
    void offer(const Held& held);

    QClipboard* clipboard_;
};
