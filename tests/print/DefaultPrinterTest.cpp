// The per-user CUPS default printer: the lpoptions text and its file.
#include "platform/CupsDefaultPrinter.h"
#include "platform/PageSetup.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QSizeF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DefaultPrinter, LpoptionsTextGetsOneDefaultLine)
{
    struct Case {
        const char* before;
        const char* name;
        PrinterOptions options;
        const char* after;
    } cases[] = {
        {"", "PDF", {}, "Default PDF\n"},
        // The former default keeps its options as an ordinary line; one without any goes.
        {"Default Old media=A4\n", "PDF", {}, "Dest Old media=A4\nDefault PDF\n"},
        {"Default Old\n", "PDF", {}, "Default PDF\n"},
        // The new default keeps its own options unless they are set again.
        {"Dest PDF sides=two-sided-long-edge media=A4\n", "PDF", {{"media", "Letter"}},
         "Default PDF sides=two-sided-long-edge media=Letter\n"},
        // Instances and other printers stay as they are.
        {"Dest PDF/draft cpi=12\nDest Other x=1\nDefault PDF\n", "Other", {},
         "Dest PDF/draft cpi=12\nDefault Other x=1\n"},
        {"Default PDF\n", "PDF", {{"orientation-requested", "4"}}, "Default PDF orientation-requested=4\n"},
    };
    for (const Case& c : cases) {
        QList<QPair<QString, QString>> opts;
        for (const auto& o : c.options)
            opts.append(o);
        EXPECT_EQ(WithDefaultPrinter(QString::fromUtf8(c.before), QString::fromUtf8(c.name), opts),
                  QString::fromUtf8(c.after))
            << c.before;
    }
    EXPECT_EQ(DefaultPrinterIn(QStringLiteral("Dest A x=1\nDefault B y=2\n")), QStringLiteral("B"));
    EXPECT_EQ(DefaultPrinterIn(QStringLiteral("Dest A\n")), QString());
}

// What the next document is printed on, as the surface reads it from the file.
TEST(DefaultPrinter, PaperAndOrientationAreReadBackForTheirPrinter)
{
    struct Case {
        const char* lpoptions;
        const char* dest;
        const char* size;  // PPD name, or "" for the printer's own default
        int orientation;   // 0 portrait, 1 landscape, -1 the printer's own
    } cases[] = {
        {"Default PDF media=A5 orientation-requested=4\n", "PDF", "A5", 1},
        {"Dest PDF media=Letter orientation-requested=3\nDefault PDF2 media=A5\n", "PDF", "Letter", 0},
        // Another printer's line is not this one's; an instance is a printer of its own.
        {"Default PDF2 media=A5 orientation-requested=4\nDest PDF/draft media=A3\n", "PDF", "", -1},
        {"Dest PDF/draft media=A3 landscape\n", "PDF/draft", "A3", 1},
        // A later line for the same printer wins, as CUPS reads the file.
        {"Dest PDF media=A4 orientation-requested=4\nDefault PDF media=Legal\n", "PDF", "Legal", 1},
        // Self-describing names, lists, quotes, case, and the reversed orientations.
        {"Default PDF media=iso_a5_148x210mm orientation-requested=5\n", "PDF", "A5", 1},
        {"Default PDF media=na_letter_8.5x11in orientation-requested=6\n", "PDF", "Letter", 0},
        {"Default PDF media=Tray1,a4 orientation-requested=\"4\"\n", "PDF", "A4", 1},
        // orientation-requested is taken over the older switch.
        {"Default PDF landscape orientation-requested=3\n", "PDF", "", 0},
        // What names no size or orientation leaves the printer's own.
        {"Default PDF media=NoSuchPaper orientation-requested=7\n", "PDF", "", -1},
        {"Default PDF media=iso_x_0x0mm orientation-requested=\n", "PDF", "", -1},
        {"", "PDF", "", -1},
    };
    for (const Case& c : cases) {
        const PageSetup got = PageSetupFrom(OptionsIn(QString::fromUtf8(c.lpoptions), QString::fromUtf8(c.dest)));
        EXPECT_EQ(got.size ? got.size->key() : QString(), QString::fromUtf8(c.size)) << c.lpoptions;
        EXPECT_EQ(got.orientation ? int(*got.orientation == QPageLayout::Landscape) : -1, c.orientation) << c.lpoptions;
    }
    // A driver's own name for a size is that size.
    const QPageSize driverSize(QSizeF(100, 200), QPageSize::Millimeter, QStringLiteral("Slip"));
    const PageSetup own = PageSetupFrom({{QStringLiteral("media"), driverSize.key()}}, {driverSize});
    ASSERT_TRUE(own.size);
    EXPECT_TRUE(own.size->isEquivalentTo(driverSize));

    // What the set-up dialog writes reads back as it was chosen.
    const QString file = WithDefaultPrinter(
        QString(), QStringLiteral("PDF"), PageSetupOptions(QPageSize(QPageSize::JisB5), QPageLayout::Landscape));
    EXPECT_EQ(file, QStringLiteral("Default PDF media=B5 orientation-requested=4\n"));
    const PageSetup back = PageSetupFrom(OptionsIn(file, QStringLiteral("PDF")));
    ASSERT_TRUE(back.size);
    EXPECT_EQ(back.size->id(), QPageSize::JisB5);
    EXPECT_EQ(back.orientation, QPageLayout::Landscape);
}

class UserDefault : public ::testing::Test {
public:
    QTemporaryDir home;
    QByteArray oldHome;
    void SetUp() override
    {
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
    }
    void TearDown() override { qputenv("HOME", oldHome); }
    QString read() const
    {
        QFile f(home.path() + QStringLiteral("/.cups/lpoptions"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }
};

TEST_F(UserDefault, WritesThePrivateFileOnly)
{
    SetUserDefaultPrinter(QStringLiteral("PDF"));
    EXPECT_EQ(read(), QStringLiteral("Default PDF\n"));
    SetUserDefaultPrinter(QStringLiteral("PDF2"), {{QStringLiteral("media"), QStringLiteral("A4")}});
    EXPECT_EQ(read(), QStringLiteral("Default PDF2 media=A4\n"));
    // Owner only, as lpoptions leaves it.
    const auto p = QFile::permissions(home.path() + QStringLiteral("/.cups/lpoptions"));
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
}

TEST_F(UserDefault, NamesAndOptionsThatCouldAddLinesAreRefused)
{
    SetUserDefaultPrinter(QStringLiteral("PDF"));
    const QString bad[] = {QStringLiteral("PDF\nDefault Evil"), QStringLiteral("two words"), QStringLiteral("a/b"),
                           QStringLiteral("a#b"), QString()};
    for (const QString& name : bad)
        EXPECT_THROW(SetUserDefaultPrinter(name), PlatformError) << name.toStdString();
    EXPECT_THROW(SetUserDefaultPrinter(QStringLiteral("PDF"), {{QStringLiteral("media"), QStringLiteral("A4 x=1")}}),
                 PlatformError);
    EXPECT_EQ(read(), QStringLiteral("Default PDF\n"));
}

TEST_F(UserDefault, AnUnwritableFolderIsAFailureWithItsPath)
{
    QFile blocker(home.path() + QStringLiteral("/.cups"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    try {
        SetUserDefaultPrinter(QStringLiteral("PDF"));
        FAIL() << "no failure";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral(".cups"))) << e.text().toStdString();
    }
}
