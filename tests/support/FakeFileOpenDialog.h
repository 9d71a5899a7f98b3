#pragma once

#include "platform/FileOpenDialog.h"
#include "platform/PlatformError.h"

#include <QList>
#include <QString>
#include <optional>

// Records each request and answers as told: cancel, a failure, or OK with `chosen`.
class FakeFileOpenDialog : public FileOpenDialog {
public:
    QList<FileOpenRequest> requests;
    bool cancel = false;
    std::optional<QString> failure;
    QString chosen;

    std::optional<QString> showOpen(const FileOpenRequest& request) override
    {
        requests.append(request);
        if (failure)
            throw PlatformError(*failure);
        if (cancel)
            return std::nullopt;
        return chosen;
    }
};
