// The per-user CUPS default printer: the lpoptions text and its file.
#include "platform/CupsDefaultPrinter.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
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
