#pragma once

#include "picture/Picture.h"
#include "platform/ClipFormat.h"

#include <QString>
#include <functional>

// The system clipboard in the program's three formats.
// Every call reads the clipboard afresh; any call may throw PlatformError
// (the clipboard is held by another program, its data cannot become a picture).
// Setting one format keeps the data of the other two.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual bool ClipboardHasFormat(ClipFormat format) = 0;
    // The empty text when the clipboard holds no text.
    virtual QString ClipboardGetText() = 0;
    virtual void ClipboardSetText(const QString& text) = 0;
    // An empty picture when there is no data of that format. The result is a copy.
    virtual Picture ClipboardGetPicture(ClipFormat format) = 0;
    virtual void ClipboardSetPicture(const Picture& picture, ClipFormat format) = 0;
    virtual void ClipboardClear() = 0;
    // True when the owner marks its text as secret (password managers), so it is not stored.
    virtual bool ClipboardTextIsSecret() { return false; }
    // At exit: what this program put on the clipboard stays there after it ends (where the
    // platform does not keep it by itself). Nothing when the clipboard is another program's.
    virtual void ClipboardOutliveExit() {}
    // False while the clipboard cannot take our data yet (a compositor that takes it only from
    // a window that has had input); a set then fails. ClipboardWhenSettable runs f once it
    // can: at once, or on the first key or button event.
    virtual bool ClipboardSettable() { return true; }
    virtual void ClipboardWhenSettable(std::function<void()> f) { f(); }
};
