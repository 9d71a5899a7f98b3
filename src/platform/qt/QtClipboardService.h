#pragma once

#include "platform/ClipboardService.h"
#include "platform/x11/X11Selection.h"

#include <QWindow>
#include <memory>

class QClipboard;
class QMimeData;

// The system clipboard through QClipboard. Text is text/plain (UTF-8), bitmaps are images,
// metafiles are placeable WMF bytes under the names office suites and image tools use.
// On X11 another program's data is read with X11Selection, so a transfer that does not
// complete is a failure and never an empty text or picture.
class QtClipboardService : public ClipboardService {
public:
    // keeper: the program that serves our clipboard content after exit when no clipboard
    // manager takes it (empty: none).
    explicit QtClipboardService(X11Selection::Limits limits = {}, QString keeper = {});
    ~QtClipboardService() override;

    bool ClipboardHasFormat(ClipFormat format) override;
    QString ClipboardGetText() override;
    void ClipboardSetText(const QString& text) override;
    Picture ClipboardGetPicture(ClipFormat format) override;
    void ClipboardSetPicture(const Picture& picture, ClipFormat format) override;
    void ClipboardClear() override;
    bool ClipboardTextIsSecret() override;
    void ClipboardOutliveExit() override;

    // pastrel-keeper beside the executable.
    static QString keeperBesideExecutable();

    // Mime types a metafile is offered under, and read from, in this order.
    static const QStringList& metafileMimeTypes();

private:
    class Source;
    class MimeSource;
    class X11Source;
    struct Held;
    // What stands on the clipboard now, read afresh; throws for an owner that does not answer.
    std::unique_ptr<Source> source();
    // The clipboard's data in our formats but the one about to be set (1, 2 or 3).
    Held carried(int replaced);
    static QMimeData* mimeFor(const Held& held);
    void offer(const Held& held);

    void refreshServerTime();
    // On X11, whether one of our windows owns the clipboard (wanted true), or at least no
    // other program does (wanted false). Elsewhere always true.
    bool ownedByUs(bool wanted);
    // The X11 window owning the clipboard; 0 for none, or when not on X11.
    quint32 x11Owner();

    QString keeper_;
    quint32 clipboardAtom_ = 0;
    std::unique_ptr<X11Selection> selection_;

    QClipboard* clipboard_;
    std::unique_ptr<QWindow> stamp_;
    int stamps_ = 0;
};
