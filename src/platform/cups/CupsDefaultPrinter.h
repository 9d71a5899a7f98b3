#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The user's default printer for every program, as CUPS keeps it: the "Default" line of the
// per-user lpoptions file (~/.cups/lpoptions). Options are those of that line
// (for example media=A4), which CUPS programs take as the printer's defaults. A printer
// instance is named as CUPS names it, "printer/instance".
using PrinterOptions = QList<QPair<QString, QString>>;

// The file as the libraries read it for this user.
QString UserLpoptionsPath();

// The file's bytes with `name` as the default. Only the lines that make the default change:
// the last line for `name` becomes its Default line, keeping its options unless `options`
// names them again (a new line at the end when there is none); a former Default line for
// another printer becomes its Dest line, or goes when it keeps nothing. Every other byte
// stays as it was: comments in any encoding, blank lines, other printers' lines.
QByteArray WithDefaultPrinter(const QByteArray& lpoptions, const QString& name, const PrinterOptions& options);

// The name on the (last) Default line, or empty.
QString DefaultPrinterIn(const QString& lpoptions);

// The options the file keeps for `dest` (its Dest or Default line; a later line's value wins,
// as CUPS reads them). An option written without "=" has an empty value.
PrinterOptions OptionsIn(const QString& lpoptions, const QString& dest);

// The user's file as text; empty when there is none, it cannot be read or it is no ordinary
// file (a FIFO there is never waited on; CUPS then uses the printer's own defaults too).
QString ReadUserLpoptions();

// Whether `name` is a queue name, or queue/instance, as CUPS accepts it.
bool IsPrinterName(const QString& name);

// Makes `name` the user's default printer, written atomically (through a link, to its
// target). Throws PlatformError when the name cannot be a CUPS queue name, or the file
// cannot be read (its other lines would be lost), is no ordinary file, or cannot be written.
void SetUserDefaultPrinter(const QString& name, const PrinterOptions& options = {});
