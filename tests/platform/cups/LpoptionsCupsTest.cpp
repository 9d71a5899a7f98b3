// The user's lpoptions against the private CUPS server that test.sh starts (scripts/cups.sh):
// a FIFO in its place, and printer instances, through the real print and set-up dialogs.
#include "FifoWatch.h"
#include "RecordingHelp.h"
#include "RecordingUi.h"
#include "WaitFor.h"
#include "platform/cups/CupsDefaultPrinter.h"
#include "platform/cups/QtPrinterDialog.h"
#include "platform/PlatformError.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {
QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}
// A private home before anything asks CUPS for it.
const bool kHome = [] {
    qputenv("HOME", (root().path() + QStringLiteral("/home")).toUtf8());
    return true;
}();

// A fresh private home for one case, with its ~/.cups.
QString freshHome(const char* name)
{
    const QString home = root().path() + u'/' + QLatin1String(name);
    QDir().mkpath(home + QStringLiteral("/.cups"));
    qputenv("HOME", home.toUtf8());
    return home;
}

// Answers the next modal dialog once it is up.
void whenDialogUp(const std::function<void(QWidget*)>& act)
{
    QTimer::singleShot(0, [act] {
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }, 20000));
        act(QApplication::activeModalWidget());
    });
}

QStringList listed(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

bool haveServer() { return !qEnvironmentVariableIsEmpty("CUPS_SERVER"); }
} // namespace

// A FIFO at ~/.cups/lpoptions is no file: both dialogs list the server's printers at once,
// with the server's default, nothing waits on the FIFO or writes through it, and a setting
// that would have to replace it is refused with the reason.
TEST(UserLpoptions, AFifoThereIsNoFileAndFreezesNothing)
{
    ASSERT_TRUE(kHome);
    if (!haveServer())
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    freshHome("fifo");
    // Only catches a hang: an open that waits is let go after 10 s and counted.
    FifoWatch fifo(UserLpoptionsPath(), 10000);
    ASSERT_TRUE(fifo.made());

    RecordingHelp help;
    RecordingUi ui;
    QtPrinterDialog dialogs(help, ui);

    QStringList shown;
    QString current;
    whenDialogUp([&](QWidget* w) {
        auto* dlg = qobject_cast<PrinterSetupWindow*>(w);
        ASSERT_NE(dlg, nullptr);
        shown = listed(dlg->printerBox());
        current = dlg->printerName();
        dlg->printerBox()->setCurrentText(QStringLiteral("PDF2"));
        dlg->accept();
    });
    try {
        dialogs.showSetup(2);
        ADD_FAILURE() << "the default was written in place of the FIFO";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral(u"名前付きパイプ"))) << e.text().toStdString();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("PDF")) && shown.contains(QStringLiteral("PDF2")))
        << shown.join(u' ').toStdString();
    EXPECT_EQ(current, QStringLiteral("PDF"));

    // The print dialog with the printer that is the default already: nothing to write.
    whenDialogUp([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    PrintDialogRequest request;
    request.copies = 1;
    EXPECT_EQ(dialogs.showPrint(request), std::optional<int>(1));
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), QStringLiteral("PDF"));

    EXPECT_FALSE(fifo.stop()) << "something waited on the FIFO";
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.written(), QByteArray());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// An instance of a queue (Dest PDF/draft) is offered and, confirmed, becomes the default as
// CUPS writes it; every CUPS program then takes it.
TEST(UserLpoptions, AnInstanceIsOfferedAndBecomesTheDefault)
{
    ASSERT_TRUE(kHome);
    if (!haveServer())
        GTEST_SKIP() << "no private CUPS server (test.sh starts one as root)";
    const QString home = freshHome("instance");
    {
        QFile f(UserLpoptionsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Dest PDF/draft copies=2\n");
    }
    RecordingHelp help;
    RecordingUi ui;
    QtPrinterDialog dialogs(help, ui);
    QStringList shown;
    whenDialogUp([&](QWidget* w) {
        auto* dlg = qobject_cast<PrinterSetupWindow*>(w);
        ASSERT_NE(dlg, nullptr);
        shown = listed(dlg->printerBox());
        dlg->printerBox()->setCurrentText(QStringLiteral("PDF/draft"));
        dlg->paperBox()->setCurrentIndex(dlg->paperBox()->findData(QStringLiteral("A5")));
        dlg->portraitButton()->setChecked(true);
        dlg->accept();
    });
    EXPECT_NO_THROW(dialogs.showSetup(2));
    EXPECT_TRUE(shown.contains(QStringLiteral("PDF/draft"))) << shown.join(u' ').toStdString();

    QFile f(UserLpoptionsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Default PDF/draft copies=2 media=A5 orientation-requested=3\n"));
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), QStringLiteral("PDF/draft"));
    QProcess lpstat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("PRINTER"));
    env.remove(QStringLiteral("LPDEST"));
    lpstat.setProcessEnvironment(env);
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    ASSERT_TRUE(lpstat.waitForFinished(30000));
    EXPECT_TRUE(lpstat.readAllStandardOutput().contains("PDF/draft"));

    // Opened again, the instance is the one chosen, with its own paper.
    whenDialogUp([&](QWidget* w) {
        auto* dlg = qobject_cast<PrinterSetupWindow*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->printerName(), QStringLiteral("PDF/draft"));
        EXPECT_EQ(dlg->paperKey(), QStringLiteral("A5"));
        dlg->reject();
    });
    EXPECT_FALSE(dialogs.showSetup(2));
}
