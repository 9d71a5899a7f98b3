// The tick algorithm as pure logic: a recording printer and a host that records the window.
#include "LogCapture.h"
#include "RecordingPrinter.h"
#include "print/PrintRun.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Plays the window's part for PrintRun. Calls that show something are recorded, and the stop
// question is answered from answerStop, so no event loop or timer is needed.
class RecordingHost : public PrintHost {
public:
    QStringList captions;
    // Handed back by percentShown(). It starts at 0% like a fresh window, so a first tick that
    // rounds to 0 finds its text already shown.
    QString shown = QStringLiteral("0%");
    QList<int> redraws;  // percent of every redraw
    // All kept in one list so that tests can check their order, such as a failure being reported
    // before the window closes.
    QStringList events;  // "stop?", "end", "close", "fail:<text>"
    bool answerStop = true;

    void setCaption(const QString& c) override { captions << c; }
    QString percentShown() const override { return shown; }
    void showPercent(int p, const QString& text) override
    {
        redraws << p;
        shown = text;
    }
    bool confirmStop() override
    {
        events << QStringLiteral("stop?");
        return answerStop;
    }
    void finished() override { events << QStringLiteral("end"); }
    void closeWindow() override { events << QStringLiteral("close"); }
    void reportFailure(const QString& t) override { events << QStringLiteral("fail:") + t; }
};

// printer and host come before run because run is built from them, and its constructor already
// calls the host to set the first caption.
struct Printing {
    RecordingPrinter printer;
    RecordingHost host;
    PrintRun run;
    Printing(const QString& text, int copies) : run(text, copies, printer, host) {}
    // Ticks until the run is done (at most `limit`), returns the ticks it took.
    int finish(int limit = 1000)
    {
        // The limit turns a run that would not end into a wrong count instead of a hanging test.
        // The count includes the tick that ends the document.
        int n = 0;
        while (!run.done() && n < limit) {
            run.tick();
            ++n;
        }
        return n;
    }
};
} // namespace

TEST(PrintPercent, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        int64_t pos;
        // Counted from 1: the end of copy 1 of 2 is 50 percent, the end of copy 2 is 100.
        int copy;
        int64_t length;
        int copies;
        int percent;
    } cases[] = {
        {2, 1, 7, 1, 29}, {5, 1, 7, 1, 71}, {7, 1, 7, 1, 100},
        {10, 1, 10, 2, 50}, {10, 2, 10, 2, 100},
        {1, 1, 8, 1, 12},  // 12.5 -> 12
        {3, 1, 8, 1, 38},  // 37.5 -> 38
        {1, 1, 200, 1, 0}, // 0.5 -> 0
        {3, 1, 200, 1, 2}, // 1.5 -> 2
        // A 20 MB text in many copies must not overflow.
        {20'000'000, 999, 20'000'000, 999, 100},
    };
    // The first case is 2 of 7, or 28.57, which gives 29. In the large case 20,000,000 times 999
    // is already about 20 billion, far beyond 32 bits, before the factor 100 comes in.
    for (const Case& c : cases)
        EXPECT_EQ(PrintPercent(c.pos, c.copy, c.length, c.copies), c.percent)
            << c.pos << " " << c.copy << " " << c.length << " " << c.copies;
}

TEST(PrintRun, ThreeLinesOneCopy)
{
    Printing r(QStringLiteral("a\r\nb\r\nc"), 1);
    // Set by the constructor, so the window has its caption before the first tick.
    EXPECT_EQ(r.host.captions, QStringList{QStringLiteral(u"印刷中 - (1部目/全1部)")});
    // -1 means the copy has not begun. It must differ from 0, which means that all its lines are
    // printed.
    EXPECT_EQ(r.run.PrintPos, -1);

    r.run.tick();
    // PrintPos is the position, counted from 1, of the line break's first character. In these 7
    // characters the first CR is number 2, and 2 of 7 gives 29%; the second is number 5, giving
    // 71%.
    EXPECT_EQ(r.run.PrintPos, 2);
    EXPECT_EQ(r.host.shown, QStringLiteral("29%"));
    r.run.tick();
    EXPECT_EQ(r.run.PrintPos, 5);
    EXPECT_EQ(r.host.shown, QStringLiteral("71%"));
    r.run.tick();
    EXPECT_EQ(r.run.PrintPos, 0); // copy complete
    EXPECT_EQ(r.host.shown, QStringLiteral("100%"));
    // The lines are all out but the document is still open. Ending it takes a tick of its own,
    // which leaves 100% on show until then.
    EXPECT_EQ(r.printer.openLines, (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(r.host.events.isEmpty());

    r.run.tick();
    EXPECT_TRUE(r.run.done());
    EXPECT_EQ(r.printer.documents, QList<QStringList>{(QStringList{"a", "b", "c"})});
    EXPECT_EQ(r.host.events, QStringList{QStringLiteral("end")});
    // The last tick only ends the document and does not redraw the percentage.
    EXPECT_EQ(r.host.redraws, (QList<int>{29, 71, 100}));
}

// printf 'a\nb\nc': LF alone ends a line as CR LF does.
TEST(PrintRun, ThreeLfLinesOneCopy)
{
    Printing r(QStringLiteral("a\nb\nc"), 1);
    // The text has 5 characters and its LFs are numbers 2 and 4, hence 40% and 80%. After the last
    // line the position drops to 0, while the percentage shown is 100.
    const struct {
        int64_t pos;
        const char* shown;
    } ticks[] = {{2, "40%"}, {4, "80%"}, {0, "100%"}};
    for (const auto& t : ticks) {
        r.run.tick();
        EXPECT_EQ(r.run.PrintPos, t.pos);
        EXPECT_EQ(r.host.shown, QString::fromLatin1(t.shown));
    }
    r.run.tick();
    EXPECT_TRUE(r.run.done());
    EXPECT_EQ(r.printer.documents, QList<QStringList>{(QStringList{"a", "b", "c"})});
    EXPECT_EQ(r.host.events, QStringList{QStringLiteral("end")});
}

TEST(PrintRun, LineBreaksAtTheEdgesAndLoneCr)
{
    // Only a CR directly before an LF belongs to the break. In "x\n\r\r\ny\r" the second line is
    // therefore a single CR, and the CR at the very end stays with y. Counting positions from 1
    // puts a leading LF at 1, which keeps it apart from the 0 of a finished copy.
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("a\r\nb\r\n"), {"a", "b", ""}}, // trailing CR LF: an empty last line
        {QStringLiteral("a\nb\n"), {"a", "b", ""}},     // trailing LF: the same
        {QStringLiteral("\r\na"), {"", "a"}},           // leading CR LF: an empty first line
        {QStringLiteral("\na"), {"", "a"}},              // leading LF: the same, not a finished copy
        {QStringLiteral("\n"), {"", ""}},
        {QStringLiteral("\r\n\r\n"), {"", "", ""}},
        {QStringLiteral("\n\r\n\n"), {"", "", "", ""}},
        {QStringLiteral("a\rb\nc\r\nd"), {"a\rb", "c", "d"}}, // a lone CR stays in its line
        {QStringLiteral("x\n\r\r\ny\r"), {"x", "\r", "y\r"}},
    };
    for (const Case& c : cases) {
        Printing r(c.text, 1);
        const int ticks = r.finish();
        // One tick per line and one to end the document: "a\r\nb\r\n" has three lines and takes
        // four ticks. This holds because these lines are far shorter than one search stretch.
        EXPECT_EQ(ticks, c.lines.size() + 1) << c.text.toStdString();
        ASSERT_EQ(r.printer.documents.size(), 1);
        EXPECT_EQ(r.printer.documents[0], c.lines) << c.text.toStdString();
        EXPECT_EQ(r.host.shown, QStringLiteral("100%"));
    }
}

TEST(PrintRun, TwoCopiesAreTwoDocumentsWithTheirCaptions)
{
    // Ten characters without a break form one line, so each copy needs one tick to print and one
    // to end.
    Printing r(QStringLiteral("0123456789"), 2);
    r.run.tick();
    EXPECT_EQ(r.host.shown, QStringLiteral("50%"));
    EXPECT_EQ(r.printer.endDocs, 0);
    r.run.tick(); // ends document 1
    EXPECT_EQ(r.printer.documents.size(), 1);
    // The tick that ended the first document also prepares the second copy: number, position and
    // caption change, but nothing is printed yet.
    EXPECT_EQ(r.run.PrintCopy, 2);
    EXPECT_EQ(r.run.PrintPos, -1);
    EXPECT_EQ(r.host.captions.last(), QStringLiteral(u"印刷中 - (2部目/全2部)"));
    r.run.tick();
    EXPECT_EQ(r.host.shown, QStringLiteral("100%"));
    // 100% does not mean done, since the second document still has to be ended.
    EXPECT_FALSE(r.run.done());
    r.run.tick();
    EXPECT_TRUE(r.run.done());
    EXPECT_EQ(r.printer.documents,
              (QList<QStringList>{QStringList{"0123456789"}, QStringList{"0123456789"}}));
    EXPECT_EQ(r.host.captions, (QStringList{QStringLiteral(u"印刷中 - (1部目/全2部)"),
                                            QStringLiteral(u"印刷中 - (2部目/全2部)")}));
    // The end is announced once for the run, after the last copy.
    EXPECT_EQ(r.host.events, QStringList{QStringLiteral("end")});
}

TEST(PrintRun, StopAfterTheSecondLine)
{
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QString::number(i);
    for (bool yes : {true, false}) {
        Printing r(ten.join(QStringLiteral("\r\n")), 1);
        r.host.answerStop = yes;
        r.run.tick();
        r.run.tick();
        // This only leaves a mark. The question is asked at the start of the next tick, before
        // another line is printed.
        r.run.requestStop();
        r.run.tick();
        if (yes) {
            EXPECT_TRUE(r.run.done());
            // A stopped run still ends its document, so the two lines already sent are printed.
            EXPECT_EQ(r.printer.documents, QList<QStringList>{(QStringList{"1", "2"})});
            EXPECT_TRUE(r.printer.openLines.isEmpty());
            EXPECT_EQ(r.host.events, (QStringList{"stop?", "close"})); // no end sound
            // The timer may fire once more after the window was told to close; a finished run
            // ignores it.
            r.run.tick();
            EXPECT_EQ(r.printer.endDocs, 1); // nothing after the window closed
        } else {
            // The same tick goes on with the next line.
            EXPECT_FALSE(r.run.StopRequested);
            // The refused stop is forgotten, so the later ticks do not ask again, as the single
            // "stop?" below confirms.
            EXPECT_EQ(r.printer.openLines, (QStringList{"1", "2", "3"}));
            r.finish();
            EXPECT_EQ(r.printer.documents, QList<QStringList>{ten});
            EXPECT_EQ(r.host.events, (QStringList{"stop?", "end"}));
        }
    }
}

TEST(PrintRun, UnchangedPercentDoesNotRedraw)
{
    // 300 one-letter lines: many ticks round to the same percent.
    QStringList lines(300, QStringLiteral("x"));
    // The text has 300 letters and 299 two-character breaks, 898 characters in all. Each tick
    // moves on by 3 of them, about a third of a percent, so several ticks in a row give the same
    // number.
    Printing r(lines.join(QStringLiteral("\r\n")), 1);
    r.finish();
    // Without a redraw the loop would check nothing and last() would have no element to return.
    ASSERT_FALSE(r.host.redraws.isEmpty());
    for (int i = 1; i < r.host.redraws.size(); ++i)
        EXPECT_NE(r.host.redraws[i], r.host.redraws[i - 1]);
    EXPECT_EQ(r.host.redraws.last(), 100);
    EXPECT_LT(r.host.redraws.size(), 300);
}

TEST(PrintRun, AFailingTickEndsTheDocumentReportsAndCloses)
{
    Printing r(QStringLiteral("a\r\nb\r\nc"), 1);
    r.run.tick();
    // Refused only from the second line on, so there is an open document for the failing tick to
    // end.
    r.printer.refuseLine = true;
    // Started just before the failing tick, so the warnings counted are those of the failure.
    LogCapture log;
    r.run.tick();
    EXPECT_TRUE(r.run.done());
    const QStringList logged = log.warnings("pastrel.print");
    ASSERT_EQ(logged.size(), 1) << log.dump();
    EXPECT_TRUE(logged[0].contains(r.printer.failure)) << log.dump();
    // The line that reached the printer goes out: no job is left open.
    EXPECT_EQ(r.printer.documents, QList<QStringList>{QStringList{"a"}});
    // The user is told before the window goes away, and no "end" appears, so a failed run does not
    // count as finished.
    EXPECT_EQ(r.host.events, (QStringList{QStringLiteral("fail:") + r.printer.failure, QStringLiteral("close")}));
    r.run.tick();
    EXPECT_EQ(r.printer.endDocs, 1);
}

TEST(PrintRun, ADocumentThatDidNotReachThePrinterEndsTheRunWithoutSuccess)
{
    // The end of the first of two copies, and the end of the last: neither plays the end sound.
    for (int copies : {2, 1}) {
        Printing r(QStringLiteral("a"), copies);
        // Prints the only line, so the next tick has nothing left but to end the document.
        r.run.tick();
        r.printer.refuseEnd = true;
        LogCapture log;
        r.run.tick();
        EXPECT_TRUE(r.run.done());
        // The failed end, and the second try that leaves no job open failing as well.
        const QStringList logged = log.warnings("pastrel.print");
        ASSERT_EQ(logged.size(), 2) << copies << ": " << log.dump();
        EXPECT_TRUE(logged[0].contains(r.printer.failure)) << copies << ": " << log.dump();
        // Two warnings are logged but the user gets one message, and the second failure does not
        // keep the window from closing.
        EXPECT_EQ(r.host.events, (QStringList{QStringLiteral("fail:") + r.printer.failure, QStringLiteral("close")}))
            << copies;
        EXPECT_EQ(r.host.captions.size(), 1) << copies; // no next copy announced
    }
}

TEST(PrintRun, AHugeLineReachesThePrinterOnlyAsFarAsThePageAndEachTickIsBounded)
{
    // One tick looks for a line's end over about this many characters, then leaves the rest to the
    // next tick so that the window stays responsive.
    const qsizetype k = PrintRun::kSearchChars;
    const QString x = QStringLiteral("x");
    // A stretch moves on by k characters but sees an LF one further. After k letters an LF is
    // found in the first tick, and with "y" and the end that makes 2 + 1; after k + 1 letters it
    // takes a second stretch, 3 + 1. With CR LF after k letters the LF is number k + 2, so that
    // also needs 3 + 1.
    struct Case {
        const char* what;
        QString text;
        QStringList lines;
        int ticks; // the document's end included
    } cases[] = {
        {"no line break", x.repeated(3 * k + 5), {x.repeated(300)}, 4 + 1},
        {"CR LF across the end of the first stretch", x.repeated(k - 1) + QStringLiteral("\r\ny"),
         {x.repeated(300), "y"}, 2 + 1},
        {"CR LF just past the first stretch", x.repeated(k) + QStringLiteral("\r\ny"), {x.repeated(300), "y"}, 3 + 1},
        {"a lone CR at a stretch's end stays in the line",
         x.repeated(k - 1) + QStringLiteral("\r") + x.repeated(k) + QStringLiteral("\r\nz"), {x.repeated(300), "z"},
         4 + 1},
        {"a short line is printed whole", x.repeated(200) + QStringLiteral("\r\n") + x.repeated(k + 300),
         {x.repeated(200), x.repeated(300)}, 1 + 2 + 1},
        {"LF at the end of the first stretch", x.repeated(k) + QStringLiteral("\ny"), {x.repeated(300), "y"}, 2 + 1},
        {"LF just past the first stretch", x.repeated(k + 1) + QStringLiteral("\ny"), {x.repeated(300), "y"},
         3 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Printing r(c.text, 1);
        // The page holds 300 characters of a line. Longer lines are expected cut there, while the
        // search still has to pass over the rest to find the next line.
        r.printer.capacity = 300;
        EXPECT_EQ(r.finish(), c.ticks);
        ASSERT_EQ(r.printer.documents.size(), 1);
        EXPECT_EQ(r.printer.documents[0], c.lines);
        EXPECT_EQ(r.host.events, QStringList{QStringLiteral("end")});
        EXPECT_EQ(r.host.shown, QStringLiteral("100%"));
        // Strictly rising: a redraw neither repeats a number nor falls back, even when one line
        // takes several ticks.
        for (int i = 1; i < r.host.redraws.size(); ++i)
            EXPECT_GT(r.host.redraws[i], r.host.redraws[i - 1]);
    }

    // A stop while the end of the line is still looked for is answered at the next tick.
    Printing r(x.repeated(3 * k), 1);
    r.printer.capacity = 300;
    // The first tick already sends what fits on the page. The later ones only search for the
    // line's end, which is why the stopped document below holds 300 letters.
    r.run.tick();
    r.run.requestStop();
    r.run.tick();
    EXPECT_EQ(r.host.events, (QStringList{"stop?", "close"}));
    EXPECT_EQ(r.printer.documents, QList<QStringList>{QStringList{x.repeated(300)}});
}

TEST(PrintRun, ATickDuringTheStopQuestionDoesNothing)
{
    // The message box runs the event loop: a timer tick arriving then must neither print nor ask.
    RecordingPrinter printer;
    // Fires two ticks from inside the question, as the timer would while a message box is open.
    struct NestedHost : RecordingHost {
        PrintRun* run = nullptr;
        bool confirmStop() override
        {
            run->tick();
            run->tick();
            return RecordingHost::confirmStop();
        }
    } host;
    // With the answer No the outer tick goes on after the question, so it still prints its own
    // line.
    host.answerStop = false;
    PrintRun run(QStringLiteral("a\r\nb\r\nc"), 1, printer, host);
    // The run needs its host when constructed, so the link back is set afterwards. That is early
    // enough because only confirmStop() uses it.
    host.run = &run;
    run.tick();
    run.requestStop();
    run.tick();
    EXPECT_EQ(host.events, QStringList{QStringLiteral("stop?")});
    // "a" came from the first tick and "b" from the one that asked. A nested tick that printed
    // would have added "c".
    EXPECT_EQ(printer.openLines, (QStringList{"a", "b"}));
}
