#pragma once

#include "platform/HelpEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// One request to the help viewer: which help file, what to show. The program hands it over
// on the viewer's command line when it starts the viewer, or as one line over the viewer's
// local socket when one is running already.
struct HelpRequest {
    QString file;
    HelpCommand command = HelpCommand::Contents;
    QString key;     // PartialKey
    int context = 0; // Context
    // When the user asked, on the system-wide monotonic clock (ns): two requests made in quick
    // succession may start two viewers that reach each other in either order, and the later
    // request must be the one left on screen. 0: not stamped.
    qint64 madeAt = 0;

    bool operator==(const HelpRequest&) const = default;
};

// The identifier a topic carries in the help project for a context number.
QString ContextIdentifier(int context);
inline const QString kContentsIdentifier = QStringLiteral("contents");
inline const QString kHelpOnHelpIdentifier = QStringLiteral("helponhelp");

QStringList HelpRequestArguments(const HelpRequest& r);
// Nothing for a command line that is not a whole request.
std::optional<HelpRequest> ParseHelpRequestArguments(const QStringList& args);

// Now on the clock requests are stamped with.
qint64 HelpRequestClock();

// One line of JSON, ending in '\n'.
QByteArray EncodeHelpRequest(const HelpRequest& r);
std::optional<HelpRequest> DecodeHelpRequest(const QByteArray& line);

// The viewer's socket: one per user, in the per-user runtime folder.
QString HelpServerName();
