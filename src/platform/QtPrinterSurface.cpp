#include "platform/QtPrinterSurface.h"

#include "platform/ColorRef.h"
#include "platform/CupsDefaultPrinter.h"
#include "platform/PageSetup.h"
#include "platform/PlatformError.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

QtPrinterSurface::QtPrinterSurface() { font_.setPointSize(8); }

QtPrinterSurface::~QtPrinterSurface()
{
    // An open document at exit still goes out whole rather than being lost half-written.
    try {
        endDoc();
    } catch (const PlatformError&) {
    }
}

void QtPrinterSurface::setFont(const FontFields& f)
{
    font_ = toQFont(f, 8);
    // A system colour is a screen colour (the theme's text may be light): on paper it is black.
    color_ = (f.color & 0x80000000u) ? QColor(Qt::black) : colorFromRef(f.color);
    if (painter_)
        applyFont();
}

void QtPrinterSurface::applyFont()
{
    // The toolkit's glyph engine breaks down past some 16,000 device pixels (the metrics turn
    // negative); the largest size a record may hold prints at the largest size it can draw.
    constexpr double kMaxPixels = 8000;
    QFont f = font_;
    const double maxPoints = kMaxPixels * 72.0 / printer_->resolution();
    if (f.pointSizeF() > maxPoints)
        f.setPointSizeF(maxPoints);
    painter_->setFont(f);
    painter_->setPen(color_);
}

void QtPrinterSurface::beginDoc()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            throw PlatformError(QStringLiteral(u"プリンタがインストールされていません。"));
        throw PlatformError(QStringLiteral(u"通常使うプリンタが設定されていません。プリンタの設定で選んで下さい。"));
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(docName);
    printer->setCopyCount(1);
    printer->setFullPage(false); // (0, 0) is the top-left of the printable area
    // The toolkit takes neither the paper nor the orientation the set-up dialog keeps among the
    // printer's lpoptions (a raw queue has no driver to take them from), so they are set here.
    const PageSetup setup = PageSetupFrom(OptionsIn(ReadUserLpoptions(), info.printerName()), info.supportedPageSizes());
    if (setup.size)
        printer->setPageSize(*setup.size);
    if (setup.orientation)
        printer->setPageOrientation(*setup.orientation);
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get()))
        throw PlatformError(QStringLiteral(u"プリンタ %1 に出力できません。").arg(info.printerName()));
    printer_ = std::move(printer);
    painter_ = std::move(painter);
    applyFont();
    y_ = 0;
    pageHeight_ = printer_->pageLayout().paintRectPixels(printer_->resolution()).height();
}

void QtPrinterSurface::printLine(const QString& line)
{
    if (!painter_)
        beginDoc();
    const QFontMetricsF fm(painter_->font(), printer_.get());
    const double h = fm.height() > 0 ? fm.height() : pageHeight_;
    // A line taller than the page still takes a page of its own, so a huge size cannot loop.
    if (y_ > 0 && y_ + h > pageHeight_) {
        if (!printer_->newPage()) {
            abandon();
            throw PlatformError(QStringLiteral(u"プリンタの新しいページを始められません。"));
        }
        y_ = 0;
    }
    if (!line.isEmpty())
        painter_->drawText(QPointF(0, y_ + fm.ascent()), line);
    y_ += h;
}

void QtPrinterSurface::endDoc()
{
    if (!painter_)
        return;
    const bool ok = painter_->end();
    painter_.reset();
    printer_.reset();
    if (!ok)
        throw PlatformError(QStringLiteral(u"印刷ジョブを送れませんでした。"));
}

void QtPrinterSurface::abandon()
{
    if (painter_)
        painter_->end();
    painter_.reset();
    printer_.reset();
}
