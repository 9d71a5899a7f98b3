#pragma once

#include "platform/HelpEngine.h"
#include "platform/PlatformError.h"

#include <QList>
#include <QString>
#include <optional>

// Records every help request with the help file it would open. failure makes every
// request throw, as when the viewer cannot be started.
class RecordingHelp : public HelpEngine {
public:
    struct Request {
        HelpCommand command;
        QString key;     // PartialKey only
        int context = 0; // Context only
        QString file;    // the help file set when the request came
        bool operator==(const Request&) const = default;
    };
    QString helpFile;
    QList<Request> requests;
    std::optional<QString> failure;

    void setHelpFile(const QString& path) override { helpFile = path; }
    void showContents() override { record({HelpCommand::Contents, {}, 0, helpFile}); }
    void searchKeyword(const QString& key) override { record({HelpCommand::PartialKey, key, 0, helpFile}); }
    void showHelpOnHelp() override { record({HelpCommand::HelpOnHelp, {}, 0, helpFile}); }
    void showContext(int context) override { record({HelpCommand::Context, {}, context, helpFile}); }

private:
    void record(const Request& r)
    {
        if (failure)
            throw PlatformError(*failure);
        requests.append(r);
    }
};
