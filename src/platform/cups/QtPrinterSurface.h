#pragma once

#include "platform/PrinterSurface.h"

#include <QColor>
#include <QFont>
#include <memory>

class QPainter;
class QPrinter;
class QTemporaryFile;

// The printer surface on QPrinter + QPainter: each document is one job on the user's default
// printer as it is when the document's first line comes. The toolkit writes the document to
// a file of our own and we hand it to the print server at its end, since the toolkit's own
// hand-over drops any error (a dead server lost the print without a word).
class QtPrinterSurface : public PrinterSurface {
public:
    QtPrinterSurface();
    ~QtPrinterSurface() override;

    void setFont(const FontFields& font) override;
    void printLine(const QString& line) override;
    qsizetype lineCapacity() override;
    void endDoc() override;

    // The job name the spooler shows.
    QString docName = QStringLiteral("Pastrel");

private:
    void beginDoc();
    void abandon();
    void submit(const QString& file);
    void applyFont();

    QFont font_;
    QColor color_ = Qt::black;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QTemporaryFile> spool_; // the open document's file
    QString queue_;                          // where it goes
    double y_ = 0;          // top of the next line, in device pixels from the printable area's top
    double pageHeight_ = 0; // of the printable area
    qsizetype capacity_ = 0; // lineCapacity in the painter's font
};
