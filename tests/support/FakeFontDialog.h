#pragma once

#include "platform/FontDialog.h"
#include "platform/PlatformError.h"

#include <QList>
#include <QString>
#include <optional>

// Records each request and answers as told: cancel, a failure, or OK with `chosen`
// (unset: the font shown at first comes back unchanged).
class FakeFontDialog : public FontDialog {
public:
    QList<FontDialogRequest> requests;
    bool cancel = false;
    std::optional<QString> failure;
    std::optional<FontFields> chosen;

    std::optional<FontFields> showFont(const FontDialogRequest& request) override
    {
        requests.append(request);
        if (failure)
            throw PlatformError(*failure);
        if (cancel)
            return std::nullopt;
        return chosen.value_or(request.font);
    }
};
