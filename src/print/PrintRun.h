#pragma once

#include <QString>
#include <cstdint>

class PrinterSurface;

// What a print run asks of its window.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    virtual void setCaption(const QString& caption) = 0;
    // The percentage text the window shows now ("0%" at first).
    virtual QString percentShown() const = 0;
    virtual void showPercent(int percent, const QString& text) = 0;
    // The PrintStop sound, then the question; true when the user wants to stop.
    virtual bool confirmStop() = 0;
    // The last copy is done: the window closes and the PrintEnd sound plays.
    virtual void finished() = 0;
    // Closes the window without the end sound (a stop, or a failure already reported).
    virtual void closeWindow() = 0;
    virtual void reportFailure(const QString& text) = 0;
};

// "印刷中 - (k部目/全n部)"
QString PrintCaption(int copy, int copies);
// 100 x done / total, rounded to the nearest whole number, halves to the even neighbour.
int PrintPercent(int64_t printPos, int copy, int64_t length, int copies);

// One print run: the text, line by line, one line per tick, as many copies as asked, each
// copy its own document. Lines end as LineBreaks says (LF or CR LF; a lone CR is printed
// within its line). PrintPos is 1-based: the place where the break that ended the last
// printed line begins (its CR, or its LF when it stands alone).
// A tick's work is bounded whatever the text: a line goes to the printer only as far as it
// can reach the page, and the end of a line further off than kSearchChars is looked for over
// the next ticks, kSearchChars a tick, printing nothing more.
class PrintRun {
public:
    static constexpr qsizetype kSearchChars = qsizetype(1) << 23;

    PrintRun(const QString& text, int copies, PrinterSurface& printer, PrintHost& host);

    void tick();
    void requestStop() { StopRequested = true; }
    // The text the next tick prints from starts after the break at PrintPos.
    int64_t PrintPos = -1;
    int PrintCopy = 1;
    bool StopRequested = false;
    // Where the search for the end of a line already printed goes on (0-based); -1 when the
    // next tick starts a line.
    qsizetype SearchFrom = -1;
    bool done() const { return done_; }

private:
    // One step of the tick: a failure is kept for the end of the tick, the next step still runs.
    template <class F>
    void step(F&& f);

    const QString text_; // shares the pane's buffer; never copied whole
    const int copies_;
    PrinterSurface& printer_;
    PrintHost& host_;
    bool inTick_ = false;
    bool done_ = false;
    QString failure_;
    bool failed_ = false;
    int textPercent_ = -1; // the percent percentText_ was made for
    QString percentText_;
};
