#include "print/PrintRun.h"

#include "platform/PlatformError.h"
#include "platform/PrinterSurface.h"
#include "platform/SkipReport.h"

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
        } catch (const std::exception&) {
        }
        done_ = true;
        host_.reportFailure(text);
        host_.closeWindow();
    };

    if (PrintPos == 0) {
        step([&] { printer_.endDoc(); });
        if (copies_ > PrintCopy) {
            PrintPos = -1;
            ++PrintCopy;
            host_.setCaption(PrintCaption(PrintCopy, copies_));
        } else {
            done_ = true;
            host_.finished();
            if (failed_)
                host_.reportFailure(failure_);
            return;
        }
        finishTick();
        return;
    }

    const int64_t length = text_.size();
    const qsizetype start = qsizetype(PrintPos + 1); // 0-based index of s = PrintPos + 2
    const qsizetype crlf = text_.indexOf(QLatin1String("\r\n"), start);
    if (crlf >= 0) {
        step([&] { printer_.printLine(text_.mid(start, crlf - start)); });
        PrintPos = crlf + 1;
    } else {
        step([&] { printer_.printLine(start < text_.size() ? text_.mid(start) : QString()); });
        PrintPos = length;
    }
    const int percent = PrintPercent(PrintPos, PrintCopy, length, copies_);
    if (crlf < 0)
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
