#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The user's default printer for every program, as CUPS keeps it: the "Default" line of the
// per-user lpoptions file (~/.cups/lpoptions). Options are those of that line
// (for example media=A4), which CUPS programs take as the printer's defaults.
using PrinterOptions = QList<QPair<QString, QString>>;

// The file as the libraries read it for this user.
QString UserLpoptionsPath();

// The file's text with `name` as the default: the former default becomes an ordinary
// destination line (dropped when it has no options), the options of an existing line for
// `name` are kept unless `options` names them again, every other line is kept as it stands.
QString WithDefaultPrinter(const QString& lpoptions, const QString& name, const PrinterOptions& options);

// The name on the Default line, or empty.
QString DefaultPrinterIn(const QString& lpoptions);

// The options the file keeps for `dest` (its Dest or Default line; a later line's value wins,
// as CUPS reads them). An option written without "=" has an empty value.
PrinterOptions OptionsIn(const QString& lpoptions, const QString& dest);

// The user's file as text; empty when there is none or it cannot be read (CUPS then
// uses the printer's own defaults too).
QString ReadUserLpoptions();

// Makes `name` the user's default printer, written atomically. Throws PlatformError when the
// name cannot be a CUPS queue name or the file cannot be written.
void SetUserDefaultPrinter(const QString& name, const PrinterOptions& options = {});
