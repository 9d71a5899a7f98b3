#pragma once

#include "platform/PlatformError.h"
#include "platform/PrinterSurface.h"

#include <QList>
#include <QStringList>
#include <optional>

// A printer that keeps what reached it: the fonts set, the ended documents line by line
// and the lines of the document still open. A refused call throws `failure` and leaves no
// trace, as a line the spooler did not take.
class RecordingPrinter : public PrinterSurface {
public:
    QList<FontFields> fonts;
    QList<QStringList> documents; // ended ones, in order
    QStringList openLines;        // the open document; empty when none is open
    int endDocs = 0; // every endDoc, also one with no document open
    qsizetype capacity = 4096; // what lineCapacity answers

    QString failure = QStringLiteral(u"プリンタに出力できません。");
    bool refuseFont = false;
    bool refuseLine = false;
    bool refuseEnd = false;

    void setFont(const FontFields& font) override
    {
        refuseIf(refuseFont);
        fonts.append(font);
    }
    void printLine(const QString& line) override
    {
        refuseIf(refuseLine);
        openLines.append(line);
    }
    qsizetype lineCapacity() override
    {
        refuseIf(refuseLine);
        return capacity;
    }
    void endDoc() override
    {
        refuseIf(refuseEnd);
        ++endDocs;
        if (!openLines.isEmpty())
            documents.append(openLines);
        openLines.clear();
    }

private:
    void refuseIf(bool refuse) const
    {
        if (refuse)
            throw PlatformError(failure);
    }
};
