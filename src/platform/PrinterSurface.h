#pragma once

#include "platform/FontFields.h"

#include <QString>

// The printer as printing sees it: lines of text, one after another, in one font.
// Every call may throw PlatformError (no printer, the spooler refused).
class PrinterSurface {
public:
    virtual ~PrinterSurface() = default;
    // The font of every line printed after it, in this document and the later ones. A
    // family that no longer exists falls back to a substitute rather than failing; a system
    // colour (the stored default) must still come out legible on paper.
    virtual void setFont(const FontFields& font) = 0;
    // One line, without its line break (a lone CR inside it belongs to the line), at the
    // start of the next line; the first line at the top-left of the printable area. Starts
    // a document by itself at the first line after an end (or the first line of all), on the
    // user's default printer as it is then, and a new page when the line does not fit.
    // Never wraps: what lies past the right edge is lost.
    virtual void printLine(const QString& line) = 0;
    // The most characters of one line that can reach the page in the current font: the
    // printable width over the font's narrowest glyph, with some to spare. What lies past
    // them is beyond the right edge, so a longer line may be cut to them before printLine.
    // Starts the document as printLine would when none is open.
    virtual qsizetype lineCapacity() = 0;
    // Releases the open document to the spooler as one job. Does nothing when none is open,
    // so a stop before the first line leaves no empty job. Throws when the job did not reach
    // the print server (the document is gone then too).
    virtual void endDoc() = 0;
};
