// The Qt printer dialogs and surface on a machine without printers (no CUPS server reachable),
// linked in and through the printing module.
#include "LogCapture.h"
#include "RecordingHelp.h"
#include "RecordingUi.h"
#include "platform/cups/ModulePrinter.h"
#include "platform/cups/QtPrinterDialog.h"
#include "platform/cups/QtPrinterSurface.h"
#include "platform/PlatformError.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
// Before the application and before any printer call: this process sees no print server.
const bool kNoServer = [] {
    qputenv("CUPS_SERVER", (QDir::tempPath() + QStringLiteral("/pastrel-no-cups-here/cups.sock")).toUtf8());
    return true;
}();
} // namespace

// The same behaviour from the toolkit's classes linked in and from the program's printing
// module: an error raised inside the module reaches the program as its own.
TEST(NoPrinters, DialogsSayItAndSurfaceRefuses)
{
    ASSERT_TRUE(kNoServer);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    RecordingHelp help;
    RecordingUi ui;
    QtPrinterDialog linkedDialog(help, ui);
    QtPrinterSurface linkedSurface;
    ModulePrinter module(QStringLiteral(PASTREL_PRINT_MODULE), help, ui);
    const struct {
        const char* name;
        PrinterDialog& dlg;
        PrinterSurface& surface;
    } cases[] = {{"linked", linkedDialog, linkedSurface}, {"module", module, module}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintDialogRequest r;
        r.copies = 1;
        try {
            c.dlg.showPrint(r);
            ADD_FAILURE() << "the print dialog opened without printers";
        } catch (const PlatformError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral(u"プリンタがインストールされていません。")));
        }
        EXPECT_THROW(c.dlg.showSetup(2), PlatformError);

        c.surface.setFont({QStringLiteral("System"), 8, false, false, false, false, 0x80000008u});
        EXPECT_THROW(c.surface.printLine(QStringLiteral("a")), PlatformError);
        EXPECT_NO_THROW(c.surface.endDoc()); // nothing open: nothing to end
    }
    EXPECT_FALSE(QDir(home.path() + QStringLiteral("/.cups")).exists());
    qputenv("HOME", oldHome);
}

// A printing module that is not there fails every call with one message naming it, and
// prints nothing; the program goes on.
TEST(PrintModule, MissingModuleIsAMessageForEachCall)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pastrel-print.so"));
    RecordingHelp help;
    RecordingUi ui;
    LogCapture log;
    ModulePrinter printer(path, help, ui);
    QString first;
    try {
        printer.showPrint(PrintDialogRequest{});
        ADD_FAILURE() << "a missing module opened a dialog";
    } catch (const PlatformError& e) {
        first = e.text();
    }
    EXPECT_TRUE(first.startsWith(QStringLiteral(u"印刷の機能 %1 を読み込めません").arg(path))) << first.toStdString();
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { printer.showSetup(0); }, [&] { printer.setFont({}); }, [&] { printer.printLine(QStringLiteral("a")); }}) {
        try {
            call();
            ADD_FAILURE() << "a missing module answered";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.text(), first);
        }
    }
    EXPECT_NO_THROW(printer.endDoc());
    // Logged once, when the load was tried, naming the module.
    const QStringList logged = log.warnings("pastrel.print");
    ASSERT_EQ(logged.size(), 1) << log.dump();
    EXPECT_TRUE(logged[0].contains(path)) << log.dump();
}

TEST(PrinterSetupWindow, ListsThePrintersWithTheDefaultChosen)
{
    PrinterSetupWindow w({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral(u"プリンタの設定"));
    EXPECT_EQ(w.printerBox()->count(), 2);
    EXPECT_EQ(w.printerName(), QStringLiteral("B"));
    EXPECT_TRUE(w.portraitButton()->isChecked());
    int helps = 0;
    QObject::connect(&w, &PrinterSetupWindow::helpRequested, [&] { ++helps; });
    w.show();
    QTest::keyClick(w.printerBox(), Qt::Key_F1);
    EXPECT_EQ(helps, 1);
}

TEST(PrinterSetupWindow, ShowsEachPrintersKeptPaperAndOrientation)
{
    // No server answers here, so neither printer names its sizes: the common ones are offered.
    PrinterSetupWindow w({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"),
                         QStringLiteral("Dest A media=A5 orientation-requested=4\nDefault B media=Letter\n"));
    QStringList keys;
    for (int i = 0; i < w.paperBox()->count(); ++i)
        keys << w.paperBox()->itemData(i).toString();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B4"),
                                 QStringLiteral("B5"), QStringLiteral("Letter"), QStringLiteral("Legal"),
                                 QStringLiteral("Postcard")}));
    EXPECT_EQ(w.paperKey(), QStringLiteral("A5"));
    EXPECT_TRUE(w.landscapeButton()->isChecked());
    EXPECT_EQ(w.pageOptions(), (PrinterOptions{{QStringLiteral("media"), QStringLiteral("A5")},
                                               {QStringLiteral("orientation-requested"), QStringLiteral("4")}}));

    w.printerBox()->setCurrentText(QStringLiteral("B"));
    EXPECT_EQ(w.paperKey(), QStringLiteral("Letter"));
    EXPECT_TRUE(w.portraitButton()->isChecked());

    // A printer with nothing kept shows the toolkit's A4, upright.
    PrinterSetupWindow fresh({QStringLiteral("C")}, QStringLiteral("C"), QStringLiteral("Dest A media=A5 landscape\n"));
    EXPECT_EQ(fresh.paperKey(), QStringLiteral("A4"));
    EXPECT_TRUE(fresh.portraitButton()->isChecked());
    fresh.landscapeButton()->setChecked(true);
    EXPECT_EQ(fresh.pageOptions(), (PrinterOptions{{QStringLiteral("media"), QStringLiteral("A4")},
                                                   {QStringLiteral("orientation-requested"), QStringLiteral("4")}}));
}
