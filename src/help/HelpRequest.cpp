#include "help/HelpRequest.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {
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

QStringList HelpRequestArguments(const HelpRequest& r)
{
    return {QStringLiteral("--file"),    r.file,
            QStringLiteral("--command"), QString::number(static_cast<int>(r.command)),
            QStringLiteral("--key"),     r.key,
            QStringLiteral("--context"), QString::number(r.context)};
}

std::optional<HelpRequest> ParseHelpRequestArguments(const QStringList& args)
{
    HelpRequest r;
    bool haveFile = false, haveCommand = false;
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
                  {QStringLiteral("context"), r.context}};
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
    return r;
}

QString HelpServerName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("pastrel-help"));
}
