#include "platform/cups/QtPrinterSurface.h"

#include "platform/ColorRef.h"
#include "platform/Logging.h"
#include "platform/cups/CupsDefaultPrinter.h"
#include "platform/cups/PageSetup.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cups/cups.h>

namespace {
// The narrowest advance among the font's glyphs that advance at all, as a share of its em,
// from its horizontal metrics; 0 when the font has none to read.
double narrowestShare(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return 0;
    const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"), hmtx = raw.fontTable("hmtx");
    if (head.size() < 20 || hhea.size() < 36)
        return 0;
    const auto u16 = [](const QByteArray& t, qsizetype at) { return (uchar(t[at]) << 8) | uchar(t[at + 1]); };
    const int unitsPerEm = u16(head, 18);
    const qsizetype metrics = std::min<qsizetype>(u16(hhea, 34), hmtx.size() / 4);
    int narrowest = 0;
    for (qsizetype i = 0; i < metrics; ++i) {
        const int advance = u16(hmtx, 4 * i);
        if (advance > 0 && (narrowest == 0 || advance < narrowest))
            narrowest = advance;
    }
    return unitsPerEm > 0 ? double(narrowest) / unitsPerEm : 0;
}

// What the print server's answer means, for the user.
QString submitFailure(const QString& queue)
{
    const ipp_status_t status = cupsLastError();
    QString cause = QString::fromLocal8Bit(cupsLastErrorString());
    if (cause.isEmpty())
        cause = QString::fromLatin1(ippErrorString(status));
    QString meaning;
    switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        meaning = QStringLiteral(u"プリンタのサーバーに接続できません: ");
        break;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        meaning = QStringLiteral(u"プリンタがジョブを受け付けていません: ");
        break;
    case IPP_STATUS_ERROR_NOT_FOUND:
        meaning = QStringLiteral(u"プリンタが見つかりません: ");
        break;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        meaning = QStringLiteral(u"印刷が許可されていません: ");
        break;
    default:
        break;
    }
    return QStringLiteral(u"印刷ジョブをプリンタ %1 に送れませんでした。(%2%3)").arg(queue, meaning, cause);
}

// A document the toolkit finished writing ends with the end-of-file mark; one cut short (a
// full disk) does not, and the toolkit does not say so.
bool wholeDocument(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 64 || !f.seek(f.size() - 32))
        return false;
    return f.read(32).contains("%%EOF");
}
} // namespace

QtPrinterSurface::QtPrinterSurface() { font_.setPointSize(8); }

QtPrinterSurface::~QtPrinterSurface()
{
    // An open document at exit still goes out whole rather than being lost half-written.
    try {
        endDoc();
    } catch (const PlatformError& e) {
        qCWarning(lcPrint).noquote() << "A document open at exit did not go out:" << e.text();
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
    // Glyphs that a fallback font draws may be narrower than this font's; a hairline glyph
    // must not make the bound endless.
    const double share = std::clamp(narrowestShare(painter_->font()), 1.0 / 64, 1.0 / 8);
    const double em = painter_->font().pointSizeF() > 0 ? painter_->font().pointSizeF() * printer_->resolution() / 72.0
                                                        : QFontMetricsF(painter_->font(), printer_.get()).height();
    const double width = printer_->pageLayout().paintRectPixels(printer_->resolution()).width();
    capacity_ = qsizetype(std::ceil(std::max(width, 1.0) / std::max(em * share, 1.0))) + 64;
}

void QtPrinterSurface::beginDoc()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            // No printer listed may mean no server to list them.
            if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
                throw PlatformError(QStringLiteral(u"プリンタのサーバーに接続できません。(%1)").arg(QString::fromLocal8Bit(cupsLastErrorString())));
            throw PlatformError(QStringLiteral(u"プリンタがインストールされていません。"));
        }
        throw PlatformError(QStringLiteral(u"通常使うプリンタが設定されていません。プリンタの設定で選んで下さい。"));
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(docName);
    printer->setCopyCount(1);
    printer->setFullPage(false); // (0, 0) is the top-left of the printable area
    // A queue without a colour description (a raw queue, no driver) defaults to grey, which
    // turns the font's colour into a grey of its brightness. Always colour: the mode cannot
    // change within a document, and a black font prints black either way.
    printer->setColorMode(QPrinter::Color);
    // A name without the .pdf ending keeps the printer's own page layout; the toolkit writes
    // there and leaves the job to us.
    auto spool = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("pastrel-print-XXXXXX")));
    if (!spool->open())
        throw PlatformError(QStringLiteral(u"印刷データの一時ファイルを作れません。(%1)").arg(spool->errorString()));
    printer->setOutputFileName(spool->fileName());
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
    spool_ = std::move(spool);
    // The server takes the queue's name without the instance.
    queue_ = info.printerName().section(u'/', 0, 0);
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
    // What lies past the capacity is past the right edge: laid out, it only costs.
    if (!line.isEmpty())
        painter_->drawText(QPointF(0, y_ + fm.ascent()), line.size() > capacity_ ? line.first(capacity_) : line);
    y_ += h;
}

qsizetype QtPrinterSurface::lineCapacity()
{
    if (!painter_)
        beginDoc();
    return capacity_;
}

void QtPrinterSurface::endDoc()
{
    if (!painter_)
        return;
    struct Release {
        QtPrinterSurface& s;
        ~Release()
        {
            s.painter_.reset();
            s.printer_.reset();
            s.spool_.reset(); // removes the file
        }
    } release{*this};
    if (!painter_->end() || !wholeDocument(spool_->fileName())) {
        const QString file = QDir::toNativeSeparators(spool_->fileName());
        // The toolkit keeps its write errors to itself; a full disk is the usual one.
        if (QStorageInfo(QFileInfo(spool_->fileName()).absolutePath()).bytesAvailable() < 1024 * 1024)
            throw PlatformError(QStringLiteral(u"印刷データを一時ファイル %1 に書き終えられませんでした。(ディスクの空きが足りません)").arg(file));
        throw PlatformError(QStringLiteral(u"印刷データを一時ファイル %1 に書き終えられませんでした。").arg(file));
    }
    submit(spool_->fileName());
}

// The options the toolkit gives a job of its own.
void QtPrinterSurface::submit(const QString& file)
{
    cups_option_t* options = nullptr;
    int count = 0;
    const QPageLayout layout = printer_->pageLayout();
    count = cupsAddOption("media", layout.pageSize().key().toUtf8().constData(), count, &options);
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    const char* sides = "one-sided";
    switch (printer_->duplex()) {
    case QPrinter::DuplexNone: break;
    case QPrinter::DuplexAuto: sides = landscape ? "two-sided-short-edge" : "two-sided-long-edge"; break;
    case QPrinter::DuplexLongSide: sides = "two-sided-long-edge"; break;
    case QPrinter::DuplexShortSide: sides = "two-sided-short-edge"; break;
    }
    count = cupsAddOption("sides", sides, count, &options);
    if (landscape)
        count = cupsAddOption("landscape", "", count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue_.toLocal8Bit().constData(), QFile::encodeName(file).constData(),
                                   docName.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    // Only a job number means the server holds the job.
    if (job <= 0) {
        qCWarning(lcPrint).noquote() << "The print server did not accept the job for" << queue_ << ":"
                                     << QString::fromLatin1(ippErrorString(cupsLastError()))
                                     << QString::fromLocal8Bit(cupsLastErrorString());
        throw PlatformError(submitFailure(queue_));
    }
}

void QtPrinterSurface::abandon()
{
    if (painter_)
        painter_->end();
    painter_.reset();
    printer_.reset();
    spool_.reset();
}
