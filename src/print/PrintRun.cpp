#include "print/PrintRun.h"

#include "core/LineBreaks.h"
#include "core/SkipReport.h"
#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/PrinterSurface.h"

#include <QStringView>
#include <algorithm>
#include <exception>

QString PrintCaption(int copy, int copies)
{
    return QStringLiteral(u"印刷中 - (%1部目/全%2部)").arg(copy).arg(copies);
}

int PrintPercent(int64_t printPos, int copy, int64_t length, int copies)
{
    if (length <= 0 || copies <= 0)
        return 0;
    const int64_t num = 100 * (printPos + int64_t(copy - 1) * length);
    const int64_t den = length * copies;
    int64_t q = num / den;
    const int64_t twice = 2 * (num % den);
    if (twice > den || (twice == den && (q & 1)))
        ++q;
    return int(q);
}

PrintRun::PrintRun(const QString& text, int copies, PrinterSurface& printer, PrintHost& host)
    : text_(text), copies_(copies < 1 ? 1 : copies), printer_(printer), host_(host)
{
    host_.setCaption(PrintCaption(PrintCopy, copies_));
}

template <class F>
void PrintRun::step(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        failed_ = true;
        failure_ = SkipReport::textOf(e);
        qCWarning(lcPrint).noquote() << "The print run failed and stops:" << failure_;
    }
}

void PrintRun::tick()
{
    // A tick that waits on the stop question holds the run: the timer's ticks meanwhile
    // neither print nor ask again.
    if (inTick_ || done_)
        return;
    inTick_ = true;
    failed_ = false;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inTick_};

    if (StopRequested) {
        if (host_.confirmStop()) {
            step([&] { printer_.endDoc(); });
            done_ = true;
            host_.closeWindow();
            if (failed_)
                host_.reportFailure(failure_);
            return;
        }
        StopRequested = false;
    }

    auto finishTick = [&] {
        if (!failed_)
            return;
        // Never leave a half-sent job open in the spooler: end what reached the printer.
        const QString text = failure_;
        try {
            printer_.endDoc();
        } catch (const std::exception& e) {
            qCWarning(lcPrint).noquote() << "Ending the failed print run failed as well:" << SkipReport::textOf(e);
        }
        done_ = true;
        host_.reportFailure(text);
        host_.closeWindow();
    };

    if (PrintPos == 0) {
        step([&] { printer_.endDoc(); });
        if (!failed_ && copies_ > PrintCopy) {
            PrintPos = -1;
            ++PrintCopy;
            host_.setCaption(PrintCaption(PrintCopy, copies_));
        } else if (!failed_) {
            done_ = true;
            host_.finished();
            return;
        }
        // A last document that did not reach the printer is no finished print: the failure
        // and the window closing, without the end sound.
        finishTick();
        return;
    }

    // The next line: the LF that ends it looked for a bounded stretch at a time, the line
    // printed as far as it can reach the page.
    const QStringView text(text_);
    const int64_t length = text_.size();
    const bool newLine = SearchFrom < 0;
    // 0-based, past the break that begins at PrintPos (1-based)
    const qsizetype start = PrintPos < 0 ? 0 : LineBreaks::breakEnd(text, qsizetype(PrintPos - 1));
    const qsizetype from = newLine ? start : SearchFrom;
    const qsizetype limit = std::min<qsizetype>(length, from + kSearchChars);
    // An LF just past the stretch still counts, so that a CR at its last character goes with it.
    const qsizetype lf = LineBreaks::findLf(text, from, limit + 1);
    if (newLine) {
        const qsizetype end = lf >= 0 ? LineBreaks::breakStart(text, lf) : limit;
        step([&] {
            const qsizetype n = std::min<qsizetype>(end - start, std::max<qsizetype>(printer_.lineCapacity(), 0));
            printer_.printLine(n > 0 ? text_.mid(start, n) : QString());
        });
    }
    const bool lastLine = lf < 0 && limit >= length;
    if (lf >= 0) {
        // Never 0 (a finished copy), even for an LF at the very start.
        PrintPos = LineBreaks::breakStart(text, lf) + 1;
        SearchFrom = -1;
    } else if (lastLine) {
        PrintPos = length;
        SearchFrom = -1;
    } else {
        SearchFrom = limit; // the line goes on past this tick's search
    }
    const int percent = PrintPercent(SearchFrom >= 0 ? SearchFrom : PrintPos, PrintCopy, length, copies_);
    if (lastLine)
        PrintPos = 0;
    // The text changes about once in a hundredth of the text: formatting it on every tick
    // made a tick at 100% dearer than one at 0%.
    if (percent != textPercent_) {
        textPercent_ = percent;
        percentText_ = QString::number(percent) + QLatin1Char('%');
    }
    if (percentText_ != host_.percentShown())
        host_.showPercent(percent, percentText_);
    finishTick();
}
