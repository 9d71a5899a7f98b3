// Real printing, in-process: the print command with the real print dialog, progress window
// and printer surface, against the private CUPS server that test.sh starts (scripts/cups.sh).
// What arrived is read back from the server's kept job files with pdftotext and pdffonts.
#include "MemorySettingsStore.h"
#include "RecordingHelp.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "SmallDisk.h"
#include "WaitFor.h"
#include "core/AppState.h"
#include "platform/cups/CupsDefaultPrinter.h"
#include "platform/cups/QtPrinterDialog.h"
#include "platform/cups/QtPrinterSurface.h"
#include "platform/fontconfig/Fonts.h"
#include "platform/PlatformError.h"
#include "print/frmPrint.h"
#include "print/PrintCommands.h"
#include "print/QtFontDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSizeF>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>

namespace {
// A private home before anything asks CUPS for it, so the per-user default is this test's own.
QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}
const bool kHome = [] {
    qputenv("HOME", home().path().toUtf8());
    return true;
}();

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The job files the server keeps, oldest first.
QStringList jobFiles()
{
    QDir spool(qEnvironmentVariable("PASTREL_CUPS_SPOOL"));
    QStringList out;
    for (const QString& f : spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name))
        out << spool.filePath(f);
    return out;
}

QStringList completedOn(const QString& queue)
{
    QStringList ids;
    for (const QString& line : run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                                              QStringLiteral("-o"), queue})
                                   .split(u'\n', Qt::SkipEmptyParts))
        ids << line.section(u' ', 0, 0);
    return ids;
}

// Width and height in points of the first page as it comes out, its rotation applied.
QSizeF pageSizeOf(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    if (!size.hasMatch())
        return {};
    QSizeF s(size.captured(1).toDouble(), size.captured(2).toDouble());
    const int rot = QRegularExpression(QStringLiteral("Page rot:\\s+([0-9]+)")).match(info).captured(1).toInt();
    return rot % 180 == 90 ? s.transposed() : s;
}

// Answers the next modal dialog once it is up.
void whenDialogUp(const std::function<void(QWidget*)>& act)
{
    QTimer::singleShot(0, [act] {
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
        act(QApplication::activeModalWidget());
    });
}
// The print commands on the real printer surface and dialogs; help, messages, sounds and
// settings recorded.
struct RealPrintDesk {
    RealPrintDesk()
    {
        state.folders.WindowsDir = QDir::tempPath() + u'/';
        state.SoundSwitch = false;
    }
    AppState state;
    RecordingHelp help;
    RecordingUi ui;
    RecordingSoundPlayer sound;
    MemorySettingsStore store;
    QtPrinterSurface printer;
    QtPrinterDialog printerDialog{help, ui};
    QtFontDialog fontDialog{help, ui};
    PrintCommands commands{state, {printer, printerDialog, fontDialog, store, ui, sound}, nullptr};
};
} // namespace

TEST(RealPrinting, TwoCopiesInTheFontThenTheSetUpDialogMovesTheDefault)
{
    ASSERT_TRUE(kHome);
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("PASTREL_CUPS_SPOOL"))
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    RegisterFontSubstitutions();
    ASSERT_EQ(QPrinterInfo::defaultPrinterName(), QStringLiteral("PDF"));

    RealPrintDesk desk;
    desk.state.printFont = {QStringLiteral("IPAMincho"), 12, false, false, false, false, 0};

    const QStringList before = jobFiles();
    const QStringList lines{QStringLiteral(u"いろはにほへと Line one"), QStringLiteral(u"ちりぬるを Line two"),
                            QStringLiteral(u"わかよたれそ Line three")};
    bool helpShown = false;
    whenDialogUp([&](QWidget* w) {
        auto* dlg = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        // Our help button is there and reaches context 1.
        auto* helpButton = dlg->findChild<QPushButton*>(QStringLiteral("helpButton"));
        ASSERT_NE(helpButton, nullptr);
        helpButton->click();
        helpShown = !desk.help.requests.isEmpty() && desk.help.requests.last().context == 1;
        // Only what reaches the print is offered, whichever printer is chosen.
        auto* printers = dlg->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        const auto onlyWhatReachesThePrint = [dlg](const char* when) {
            QCoreApplication::processEvents();
            for (const char* name : {"properties", "colorMode", "duplex", "gbPrintRange", "reverse"}) {
                for (QWidget* c : dlg->findChildren<QWidget*>(QLatin1String(name)))
                    EXPECT_TRUE(c->isHidden()) << name << " " << when;
            }
        };
        onlyWhatReachesThePrint("at opening");
        for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
            if (b->text().contains(QLatin1String(">>")))
                b->click(); // the options unfold
        }
        onlyWhatReachesThePrint("with the options unfolded");
        const int chosen = printers->currentIndex();
        for (int i : {(chosen + 1) % printers->count(), chosen}) {
            printers->setCurrentIndex(i);
            onlyWhatReachesThePrint("after another printer");
        }
        auto* copies = dlg->findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_NE(copies, nullptr);
        EXPECT_TRUE(copies->isVisible());
        copies->setValue(2);
        dlg->accept();
    });
    desk.commands.Print(Item::clipboard(kText), lines.join(QStringLiteral("\r\n")));
    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(desk.ui.messages.isEmpty()) << desk.ui.texts().join(u'\n').toStdString();

    // Two documents, each the three lines in order, in the chosen font.
    ASSERT_TRUE(waitFor([&] { return jobFiles().size() >= before.size() + 2; }, 30000));
    QStringList fresh = jobFiles();
    for (const QString& f : before)
        fresh.removeAll(f);
    ASSERT_EQ(fresh.size(), 2);
    for (const QString& f : fresh) {
        const QString text = run(QStringLiteral("pdftotext"), {f, QStringLiteral("-")});
        qsizetype at = 0;
        for (const QString& line : lines) {
            const qsizetype found = text.indexOf(line, at);
            EXPECT_GE(found, at) << line.toStdString() << " in " << text.toStdString();
            at = found < 0 ? at : found + line.size();
        }
        const QString fonts = run(QStringLiteral("pdffonts"), {f});
        EXPECT_TRUE(fonts.contains(QStringLiteral("IPAMincho"))) << fonts.toStdString();
    }
    ASSERT_TRUE(waitFor([&] { return completedOn(QStringLiteral("PDF")).size() >= 2; }, 30000));

    // The set-up dialog chooses the second queue: it becomes the user's default and the next
    // print goes there.
    whenDialogUp([&](QWidget* w) {
        auto* dlg = qobject_cast<PrinterSetupWindow*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->printerBox()->setCurrentText(QStringLiteral("PDF2"));
        dlg->landscapeButton()->setChecked(true);
        dlg->accept();
    });
    desk.commands.PrintSetup();
    EXPECT_TRUE(desk.ui.messages.isEmpty()) << desk.ui.texts().join(u'\n').toStdString();
    QFile lp(UserLpoptionsPath());
    ASSERT_TRUE(lp.open(QIODevice::ReadOnly));
    EXPECT_EQ(DefaultPrinterIn(QString::fromUtf8(lp.readAll())), QStringLiteral("PDF2"));
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), QStringLiteral("PDF2"));
    // What every CUPS program is told.
    EXPECT_TRUE(run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).contains(QStringLiteral("PDF2")));

    // Other cases print there too, in either order.
    const qsizetype onSecond = completedOn(QStringLiteral("PDF2")).size();
    whenDialogUp([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    desk.commands.Print(Item::clipboard(kText), QStringLiteral("on the second queue"));
    EXPECT_TRUE(waitFor([&] { return completedOn(QStringLiteral("PDF2")).size() == onSecond + 1; }, 30000));
}

TEST(RealPrinting, TheLargestSizeTakesAPagePerLineAndEnds)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    QtPrinterSurface printer;
    printer.setFont({QStringLiteral("No Such Family"), 32767, true, true, true, true, 0xFF});
    const QStringList before = jobFiles();
    for (int i = 0; i < 3; ++i)
        printer.printLine(QStringLiteral("Wide line %1").arg(i));
    printer.endDoc();
    ASSERT_TRUE(waitFor([&] { return jobFiles().size() > before.size(); }, 30000));
    const QString info = run(QStringLiteral("pdfinfo"), {jobFiles().last()});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3")))) << info.toStdString();
}

namespace {
// The colours of a PDF's first page as it renders: the share of its inked pixels (clearly
// darker than the paper in some channel) that are near `want`, and how many were inked.
std::pair<double, int> inkNear(const QString& pdf, QColor want)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                     pdf, stem});
    const QImage page(stem + QStringLiteral(".png"));
    int inked = 0, near = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::min({c.red(), c.green(), c.blue()}) > 128)
                continue;
            ++inked;
            if (std::abs(c.red() - want.red()) < 64 && std::abs(c.green() - want.green()) < 64 && std::abs(c.blue() - want.blue()) < 64)
                ++near;
        }
    return {inked ? double(near) / inked : 0.0, inked};
}
} // namespace

// The queues have no colour description (raw queues, no driver): the font's colour still
// reaches the paper, and a black font stays black.
TEST(RealPrinting, TheFontsColourReachesAQueueWithoutAColourDescription)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("PASTREL_CUPS_SPOOL"))
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    struct Case {
        const char* name;
        uint32_t ref; // red in the low byte
        QColor ink;
    } cases[] = {
        {"red", 0x0000FF, QColor(255, 0, 0)},
        {"blue", 0xFF0000, QColor(0, 0, 255)},
        {"green", 0x008000, QColor(0, 128, 0)},
        {"black", 0x000000, QColor(0, 0, 0)},
        {"the stored default (window text)", 0x80000008u, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtPrinterSurface printer;
        printer.setFont({QStringLiteral("IPAGothic"), 48, true, false, false, false, c.ref});
        const QStringList before = jobFiles();
        printer.printLine(QStringLiteral(u"■■■■ 赤"));
        printer.endDoc();
        ASSERT_TRUE(waitFor([&] { return jobFiles().size() > before.size(); }, 30000));
        const auto [share, inked] = inkNear(jobFiles().last(), c.ink);
        EXPECT_GT(inked, 200) << "almost nothing printed";
        EXPECT_GT(share, 0.8) << "ink near " << c.ink.name().toStdString() << ": " << share;
    }
}

// The paper and orientation confirmed in the set-up dialog are what the next print comes out
// on; the dialog shows them again for their printer, and Cancel changes nothing.
TEST(RealPrinting, PaperAndOrientationOfTheSetUpDialogReachTheNextPrint)
{
    ASSERT_TRUE(kHome);
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("PASTREL_CUPS_SPOOL"))
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    RealPrintDesk desk;

    // One print through the print dialog; the page size of the job that arrived, or none.
    auto printOne = [&](const QString& text) -> QSizeF {
        const QStringList before = jobFiles();
        whenDialogUp([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        desk.commands.Print(Item::clipboard(kText), text);
        if (!waitFor([&] { return jobFiles().size() > before.size(); }, 30000))
            return {};
        QStringList fresh = jobFiles();
        for (const QString& f : before)
            fresh.removeAll(f);
        return fresh.size() == 1 ? pageSizeOf(fresh.first()) : QSizeF();
    };
    auto expectPage = [](QSizeF got, QSizeF want, const char* what) {
        EXPECT_NEAR(got.width(), want.width(), 1.0) << what;
        EXPECT_NEAR(got.height(), want.height(), 1.0) << what;
    };

    // Nothing chosen yet (in this private home; an earlier case of this process may have
    // chosen): the server's default queue, A4 upright.
    QFile::remove(UserLpoptionsPath());
    ASSERT_EQ(QPrinterInfo::defaultPrinterName(), QStringLiteral("PDF"));
    const QSizeF a4(595.28, 841.89);
    expectPage(printOne(QStringLiteral("before any set-up")), a4, "no set-up");

    struct Case {
        const char* printer;
        const char* paper;
        bool landscape;
        QSizeF page; // points, as it comes out
    } cases[] = {
        {"PDF2", "A5", true, {595.28, 419.53}},
        {"PDF", "Letter", false, {612, 792}},
        {"PDF", "A5", true, {595.28, 419.53}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.paper + (c.landscape ? " landscape" : " portrait"));
        bool chosen = false;
        whenDialogUp([&](QWidget* w) {
            auto* dlg = qobject_cast<PrinterSetupWindow*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->printerBox()->setCurrentText(QString::fromUtf8(c.printer));
            const int paper = dlg->paperBox()->findData(QString::fromUtf8(c.paper));
            ASSERT_GE(paper, 0) << "no such paper offered";
            dlg->paperBox()->setCurrentIndex(paper);
            (c.landscape ? dlg->landscapeButton() : dlg->portraitButton())->setChecked(true);
            chosen = true;
            dlg->accept();
        });
        desk.commands.PrintSetup();
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(desk.ui.messages.isEmpty()) << desk.ui.texts().join(u'\n').toStdString();
        EXPECT_EQ(QPrinterInfo::defaultPrinterName(), QString::fromUtf8(c.printer));
        expectPage(printOne(QStringLiteral("on %1").arg(QString::fromUtf8(c.paper))), c.page, "after OK");
    }

    // Reopened, the dialog shows each printer's own choice; Cancel after changing all of it
    // leaves the file and the next print as they were.
    QFile lp(UserLpoptionsPath());
    ASSERT_TRUE(lp.open(QIODevice::ReadOnly));
    const QByteArray kept = lp.readAll();
    lp.close();
    whenDialogUp([&](QWidget* w) {
        auto* dlg = qobject_cast<PrinterSetupWindow*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->printerName(), QStringLiteral("PDF"));
        EXPECT_EQ(dlg->paperKey(), QStringLiteral("A5"));
        EXPECT_TRUE(dlg->landscape());
        dlg->printerBox()->setCurrentText(QStringLiteral("PDF2"));
        EXPECT_EQ(dlg->paperKey(), QStringLiteral("A5"));
        EXPECT_TRUE(dlg->landscape());
        dlg->paperBox()->setCurrentIndex(dlg->paperBox()->findData(QStringLiteral("Legal")));
        dlg->portraitButton()->setChecked(true);
        dlg->reject();
    });
    desk.commands.PrintSetup();
    ASSERT_TRUE(lp.open(QIODevice::ReadOnly));
    EXPECT_EQ(lp.readAll(), kept);
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), QStringLiteral("PDF"));
    expectPage(printOne(QStringLiteral("after Cancel")), {595.28, 419.53}, "after Cancel");
    EXPECT_TRUE(desk.ui.messages.isEmpty()) << desk.ui.texts().join(u'\n').toStdString();
}

// A text with no line break far wider than any page: the window answers Esc at once, and
// what reaches the server is the start of the line, not the whole.
TEST(RealPrinting, AHugeLineLeavesTheWindowAnswering)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("PASTREL_CUPS_SPOOL"))
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    QString text(30'000'000, u'x');
    text.replace(0, 9, QStringLiteral("HugeLine:"));
    AppState state;
    state.SoundSwitch = false;
    state.printFont = {QStringLiteral("IPAGothic"), 10, false, false, false, false, 0};
    QtPrinterSurface printer;
    RecordingUi ui;
    ui.answer = MsgResult::Yes;
    RecordingSoundPlayer sound;
    const QStringList before = jobFiles();

    frmPrint w(state, text, 1, printer, ui, sound);
    QElapsedTimer clock;
    clock.start();
    qint64 askedAt = -1;
    // Esc a moment after the first tick began printing the line.
    QTimer::singleShot(150, &w, [&] { QTest::keyClick(&w, Qt::Key_Escape); });
    QTimer::singleShot(0, &w, [&] {
        // The question ends the run (Yes); a bound only against a hang of the old kind.
        waitFor([&] { return !ui.messages.isEmpty(); }, 120000);
        askedAt = clock.elapsed();
    });
    w.exec();
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages[0].text, QStringLiteral(u"印刷を中止してもよろしいですか？"));
    EXPECT_LT(askedAt, 5000) << "the question came " << askedAt << " ms after the start";
    EXPECT_EQ(ui.messages.size(), 1) << ui.texts().join(u'\n').toStdString();

    ASSERT_TRUE(waitFor([&] { return jobFiles().size() > before.size(); }, 30000));
    const QString printed = run(QStringLiteral("pdftotext"), {jobFiles().last(), QStringLiteral("-")}).trimmed();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("HugeLine:xxx"))) << printed.left(80).toStdString();
    // As far as the right edge (some 100 characters), not the whole line.
    EXPECT_GT(printed.size(), 60) << printed.size();
    EXPECT_LT(printed.size(), 100'000);

    EXPECT_LT(QFileInfo(jobFiles().last()).size(), 1'000'000);
}

namespace {
// Prints four lines through the print command; `midway` runs once, after the first line.
void printFourLines(RealPrintDesk& desk, const std::function<void()>& midway)
{
    desk.commands.onProgressWindow = [&](QWidget* window) {
        auto* w = static_cast<frmPrint*>(window);
        QObject::connect(w->Timer1(), &QTimer::timeout, w, [w, midway, done = false]() mutable {
            if (!done && w->run().PrintPos > 0) {
                done = true;
                midway();
            }
        });
    };
    whenDialogUp([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    desk.commands.Print(Item::clipboard(kText), QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
}

// A CUPS server of the test's own (scripts/cups.sh in a shell of its own), ended by its pid.
struct OwnCupsServer {
    pid_t pid = 0;
    QString socket, dir, spool;
    OwnCupsServer()
    {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("source \"$0\" && start_cups >&2 && echo \"$CUPSD_PID|$CUPS_SERVER|$CUPS_DIR|$PASTREL_CUPS_SPOOL\""),
                 QStringLiteral(PASTREL_SOURCE_DIR "/scripts/cups.sh")});
        p.waitForFinished(60000);
        const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'|');
        if (f.size() == 4 && f[0].toInt() > 0) {
            pid = f[0].toInt();
            socket = f[1];
            dir = f[2];
            spool = f[3];
        }
    }
    void stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        waitFor([&] { return ::kill(pid, 0) != 0; }, 10000);
        pid = 0;
    }
    ~OwnCupsServer()
    {
        stop();
        if (!dir.isEmpty())
            QDir(dir).removeRecursively();
    }
};
} // namespace

// The server refuses the job at the hand-over: the message says so, in Japanese with its
// cause, and nothing claims the print went out.
TEST(RealPrinting, AJobTheQueueRefusesIsReportedNotFinished)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("PASTREL_CUPS_SPOOL"))
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    RealPrintDesk desk;
    desk.state.SoundSwitch = true;
    const QString queue = QPrinterInfo::defaultPrinterName();
    ASSERT_FALSE(queue.isEmpty());
    struct Accept {
        QString queue;
        ~Accept() { run(QStringLiteral("cupsaccept"), {queue}); }
    } accept{queue};
    const QStringList before = jobFiles();
    printFourLines(desk, [&] { run(QStringLiteral("cupsreject"), {queue}); });

    ASSERT_EQ(desk.ui.messages.size(), 1) << desk.ui.texts().join(u'\n').toStdString();
    const QString text = desk.ui.messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(u"印刷ジョブをプリンタ %1 に送れませんでした。").arg(queue))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(u"受け付けていません"))) << text.toStdString();
    EXPECT_FALSE(desk.sound.played.join(u' ').contains(QStringLiteral("tada.wav"))) << desk.sound.played.join(u' ').toStdString();
    EXPECT_EQ(jobFiles(), before);
}

// The print server ends while the progress window runs: the document cannot be handed over,
// and the user is told why.
TEST(RealPrinting, AServerThatDiesMidJobIsReported)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    OwnCupsServer own;
    ASSERT_GT(own.pid, 0) << "the test's own server did not start";
    // This process's print library talks to the test's own server for the case.
    cupsSetServer(own.socket.toLocal8Bit().constData());
    struct Back {
        ~Back() { cupsSetServer(nullptr); }
    } back;
    ASSERT_FALSE(QPrinterInfo::defaultPrinterName().isEmpty());

    RealPrintDesk desk;
    desk.state.SoundSwitch = true;
    printFourLines(desk, [&] { own.stop(); });

    ASSERT_EQ(desk.ui.messages.size(), 1) << desk.ui.texts().join(u'\n').toStdString();
    const QString text = desk.ui.messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral(u"に送れませんでした。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(u"サーバーに接続できません"))) << text.toStdString();
    EXPECT_FALSE(desk.sound.played.join(u' ').contains(QStringLiteral("tada.wav"))) << desk.sound.played.join(u' ').toStdString();
    EXPECT_TRUE(QDir(own.spool).entryList({QStringLiteral("d*")}, QDir::Files).isEmpty());

    // A print begun with the server gone says so too, not that there is no printer.
    QtPrinterSurface later;
    try {
        later.printLine(QStringLiteral("after the end"));
        later.endDoc();
        ADD_FAILURE() << "printed without a server";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral(u"プリンタのサーバーに接続できません。"))) << e.text().toStdString();
    }
}

// The document cannot be written whole (the temporary folder is full): no job, and the user is
// told, once.
TEST(RealPrinting, ADocumentThatCannotBeWrittenWholeIsReported)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("PASTREL_CUPS_SPOOL"))
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    SmallDisk disk("256k");
    if (!disk.unavailable().isEmpty())
        GTEST_SKIP() << disk.unavailable().toStdString();
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.path()));
    struct Back {
        QByteArray tmp;
        ~Back() { tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp); }
    } back{tmp};
    ASSERT_FALSE(disk.fill().isEmpty());

    RealPrintDesk desk;
    desk.state.SoundSwitch = true;
    const QStringList before = jobFiles();
    printFourLines(desk, [] {});
    ASSERT_EQ(desk.ui.messages.size(), 1) << desk.ui.texts().join(u'\n').toStdString();
    EXPECT_TRUE(desk.ui.messages[0].text.contains(QStringLiteral(u"書き終えられませんでした。(ディスクの空きが足りません)")))
        << desk.ui.messages[0].text.toStdString();
    EXPECT_FALSE(desk.sound.played.join(u' ').contains(QStringLiteral("tada.wav")));
    EXPECT_EQ(jobFiles(), before);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList{}); // nothing of ours left
}
