#pragma once

#include "platform/PrinterSurface.h"

#include <QColor>
#include <QFont>
#include <memory>

class QPainter;
class QPrinter;

// The printer surface on QPrinter + QPainter: each document is one job on the user's default
// printer as it is when the document's first line comes.
class QtPrinterSurface : public PrinterSurface {
public:
    QtPrinterSurface();
    ~QtPrinterSurface() override;

    void setFont(const FontFields& font) override;
    void printLine(const QString& line) override;
    void endDoc() override;

    // The job name the spooler shows.
    QString docName = QStringLiteral("Pastrel");

private:
    void beginDoc();
    void abandon();
    void applyFont();

    QFont font_;
    QColor color_ = Qt::black;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    double y_ = 0;          // top of the next line, in device pixels from the printable area's top
    double pageHeight_ = 0; // of the printable area
};
