/*
 * Carries a help request between processes in two forms, name and value pairs on a command line or
 * one line of JSON, and reads both back. Each form has a writer and a reader that must agree on
 * the names and on the numeric command values, so a new field has to go into all four functions.
 * Both readers insist on a file and a known command and return nothing without them, while a
 * missing key, context or stamp keeps its default. The stamp clock and the socket path are
 * computed here too.
 */
#include "help/HelpRequest.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStandardPaths>
#include <chrono>

namespace {
// Both readers test the plain number here before they store it as a HelpCommand, so a request
// never holds a value outside these four. A new command must be added to the switch or both
// readers reject it.
bool knownCommand(int c)
{
    switch (static_cast<HelpCommand>(c)) {
    case HelpCommand::Context:
    case HelpCommand::Contents:
    case HelpCommand::HelpOnHelp:
    case HelpCommand::PartialKey: return true;
    }
    return false;
}
} // namespace

QString ContextIdentifier(int context) { return QStringLiteral("context-%1").arg(context); }

qint64 HelpRequestClock()
{
    // steady_clock is CLOCK_MONOTONIC here: one clock for every process on the machine.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QStringList HelpRequestArguments(const HelpRequest& r)
{
    // An empty key still takes its place as an empty argument; dropping it would shift every later
    // pair that the reader takes two at a time.
    return {QStringLiteral("--file"),    r.file,
            QStringLiteral("--command"), QString::number(static_cast<int>(r.command)),
            QStringLiteral("--key"),     r.key,
            QStringLiteral("--context"), QString::number(r.context),
            QStringLiteral("--made"),    QString::number(r.madeAt)};
}

std::optional<HelpRequest> ParseHelpRequestArguments(const QStringList& args)
{
    HelpRequest r;
    bool haveFile = false, haveCommand = false;
    // Steps through name and value together, so the list must begin with an option name, not the
    // program path. Unknown names are skipped with their value, which lets "--server" follow the
    // request. A last name without a value is ignored, and a repeated name overwrites the earlier
    // one.
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        bool ok = true;
        if (name == QLatin1String("--file")) {
            r.file = value;
            haveFile = true;
        } else if (name == QLatin1String("--command")) {
            const int c = value.toInt(&ok);
            if (!ok || !knownCommand(c))
                return std::nullopt;
            r.command = static_cast<HelpCommand>(c);
            haveCommand = true;
        } else if (name == QLatin1String("--key")) {
            r.key = value;
        } else if (name == QLatin1String("--context")) {
            r.context = value.toInt(&ok);
            if (!ok)
                return std::nullopt;
        } else if (name == QLatin1String("--made")) {
            r.madeAt = value.toLongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
    }
    if (!haveFile || !haveCommand)
        return std::nullopt;
    return r;
}

QByteArray EncodeHelpRequest(const HelpRequest& r)
{
    QJsonObject o{{QStringLiteral("file"), r.file},
                  {QStringLiteral("command"), static_cast<int>(r.command)},
                  {QStringLiteral("key"), r.key},
                  {QStringLiteral("context"), r.context},
                  // A string: a JSON number loses the low digits of a nanosecond count.
                  {QStringLiteral("made"), QString::number(r.madeAt)}};
    // Compact output has no line breaks of its own, and JSON escapes those inside strings, so the
    // '\n' added here is the only one and can mark the end.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<HelpRequest> DecodeHelpRequest(const QByteArray& line)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value(QStringLiteral("file")).isString() || !o.value(QStringLiteral("command")).isDouble())
        return std::nullopt;
    const int c = o.value(QStringLiteral("command")).toInt();
    if (!knownCommand(c))
        return std::nullopt;
    HelpRequest r;
    r.file = o.value(QStringLiteral("file")).toString();
    r.command = static_cast<HelpCommand>(c);
    r.key = o.value(QStringLiteral("key")).toString();
    r.context = o.value(QStringLiteral("context")).toInt();
    // The stamp may be absent and then stays 0. When present it must be a string of digits: a JSON
    // number turns into an empty string here, fails to convert and rejects the request.
    if (const QJsonValue made = o.value(QStringLiteral("made")); !made.isUndefined()) {
        bool ok = false;
        r.madeAt = made.toString().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return r;
}

QString HelpServerName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the name would become relative to the working directory, and two
    // processes could look in different places.
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("pastrel-help"));
}
