#pragma once

#include "help/HelpRequest.h"
#include "platform/HelpEngine.h"

#include <QString>

// The help engine as our own viewer program: a request goes to the running viewer over its
// socket, or starts the viewer detached with the request on its command line. Neither way
// waits for the viewer to show anything.
class ViewerHelp : public HelpEngine {
public:
    explicit ViewerHelp(QString viewerProgram, QString serverName = HelpServerName());

    void setHelpFile(const QString& path) override { file_ = path; }
    void showContents() override { send({file_, HelpCommand::Contents, {}, 0}); }
    void searchKeyword(const QString& key) override { send({file_, HelpCommand::PartialKey, key, 0}); }
    void showHelpOnHelp() override { send({file_, HelpCommand::HelpOnHelp, {}, 0}); }
    void showContext(int context) override { send({file_, HelpCommand::Context, {}, context}); }

    // The viewer beside the program's executable.
    static QString besideExecutable();

private:
    void send(HelpRequest r);

    QString program_;
    QString server_;
    QString file_;
};
