#pragma once

#include "platform/ClipboardService.h"

#include <QWindow>
#include <memory>

class QClipboard;
class QMimeData;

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
    Held current();
    static QMimeData* mimeFor(const Held& held);
    void offer(const Held& held);

    void refreshServerTime();
    // On X11, whether one of our windows owns the clipboard (wanted true), or at least no
    // other program does (wanted false). Elsewhere always true.
    bool ownedByUs(bool wanted);
    // The X11 window owning the clipboard; 0 for none, or when not on X11.
    quint32 x11Owner();
    // The clipboard's data for reading; throws for an owner that does not answer.
    const QMimeData* readable();

    static constexpr int kUnansweredMs = 2000;
    quint32 clipboardAtom_ = 0;
    quint32 stuckOwner_ = 0;

    QClipboard* clipboard_;
    std::unique_ptr<QWindow> stamp_;
    int stamps_ = 0;
};
