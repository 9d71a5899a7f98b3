// The Qt printer dialogs and surface on a machine without printers: no CUPS server reachable.
#include "RecordingHelp.h"
#include "RecordingUi.h"
#include "platform/PlatformError.h"
#include "platform/QtPrinterDialog.h"
#include "platform/QtPrinterSurface.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Before the application and before any printer call: this process sees no print server.
const bool kNoServer = [] {
    // A value starting with a slash is taken as a socket path, and nothing listens at this one.
    qputenv("CUPS_SERVER", (QDir::tempPath() + QStringLiteral("/pastrel-no-cups-here/cups.sock")).toUtf8());
    return true;
}();
} // namespace

TEST(NoPrinters, DialogsSayItAndSurfaceRefuses)
{
    ASSERT_TRUE(kNoServer);
    // An empty home keeps the user's own printer defaults out of the test, and lets the check
    // below see whether a .cups directory was created.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    RecordingHelp help;
    RecordingUi ui;
    QtPrinterDialog dlg(help, ui);
    PrintDialogRequest r;
    r.copies = 1;
    try {
        // Caught by hand because the message is checked too; only its beginning, so details may
        // follow.
        dlg.showPrint(r);
        ADD_FAILURE() << "the print dialog opened without printers";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral(u"プリンタがインストールされていません。")));
    }
    EXPECT_THROW(dlg.showSetup(2), PlatformError);

    QtPrinterSurface surface;
    // Setting the font must work without a printer; the refusal is due at the first line.
    surface.setFont({QStringLiteral("System"), 8, false, false, false, false, 0x80000008u});
    EXPECT_THROW(surface.printLine(QStringLiteral("a")), PlatformError);
    EXPECT_NO_THROW(surface.endDoc()); // nothing open: nothing to end
    EXPECT_FALSE(QDir(home.path() + QStringLiteral("/.cups")).exists());
    qputenv("HOME", oldHome);
}

TEST(PrinterSetupWindow, ListsThePrintersWithTheDefaultChosen)
{
    // The default is the second name, so a window that simply picked the first would fail.
    PrinterSetupWindow w({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral(u"プリンタの設定"));
    EXPECT_EQ(w.printerBox()->count(), 2);
    EXPECT_EQ(w.printerName(), QStringLiteral("B"));
    EXPECT_TRUE(w.portraitButton()->isChecked());
    int helps = 0;
    QObject::connect(&w, &PrinterSetupWindow::helpRequested, [&] { ++helps; });
    w.show();
    // Sent to the combo box, so F1 has to reach the window from a child.
    QTest::keyClick(w.printerBox(), Qt::Key_F1);
    EXPECT_EQ(helps, 1);
}
