#pragma once

#include "platform/FontFields.h"

#include <optional>

// Which families the dialog offers: those of the screen, or those printing can use.
enum class FontList { Screen, Printer };

struct FontDialogRequest {
    FontFields font; // shown at first
    FontList list = FontList::Screen;
    bool effects = false; // strikethru, underline and the colour list are offered
    int helpContext = 0;  // 0: no help; otherwise a Help button and F1 open this topic
};

// The font dialog. Only a family that exists can be confirmed. Returns the fields as the
// user left them (the size unrounded), or nothing when cancelled; what the dialog did not
// offer comes back as it went in. Other failures throw PlatformError.
class FontDialog {
public:
    virtual ~FontDialog() = default;
    virtual std::optional<FontFields> showFont(const FontDialogRequest& request) = 0;
};
