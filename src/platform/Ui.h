#pragma once

#include <QString>

class WindowPlacement;

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

// Message boxes, the screen-wide mouse pointer, and where windows go.
class Ui {
public:
    virtual ~Ui() = default;
    // Shows a modal message box titled "Pastrel for Windows".
    virtual MsgResult message(const QString& text, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // The hourglass (true) or the default pointer (false) over the whole screen.
    virtual void setBusyPointer(bool busy) = 0;
    virtual WindowPlacement& placement() = 0;
};

inline constexpr char16_t kAppTitle[] = u"Pastrel for Windows";
