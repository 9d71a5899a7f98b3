// The per-user CUPS default printer: the lpoptions text and its file.
#include "platform/cups/CupsDefaultPrinter.h"
#include "platform/cups/PageSetup.h"
#include "platform/PlatformError.h"

#include "FifoWatch.h"

#include <QDir>
#include <QFileInfo>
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
        EXPECT_EQ(WithDefaultPrinter(QByteArray(c.before), QString::fromUtf8(c.name), opts), QByteArray(c.after))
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
    const QByteArray file = WithDefaultPrinter(
        QByteArray(), QStringLiteral("PDF"), PageSetupOptions(QPageSize(QPageSize::JisB5), QPageLayout::Landscape));
    EXPECT_EQ(file, QByteArray("Default PDF media=B5 orientation-requested=4\n"));
    const PageSetup back = PageSetupFrom(OptionsIn(QString::fromUtf8(file), QStringLiteral("PDF")));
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
    const QString bad[] = {QStringLiteral("PDF\nDefault Evil"), QStringLiteral("two words"), QStringLiteral("a/"),
                           QStringLiteral("a/b c"), QStringLiteral("a#b"), QString()};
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

// Names as CUPS takes them: a queue, or a queue and one of its instances (Dest PDF/draft).
TEST(DefaultPrinter, QueueAndInstanceNames)
{
    const QString longJapanese(127, QChar(0x30D7)); // プ × 127
    const struct {
        QString name;
        bool ok;
    } cases[] = {
        {QStringLiteral("PDF"), true},
        {QStringLiteral("PDF/draft"), true},
        {QStringLiteral(u"日本語プリンタ/下書き"), true},
        {longJapanese, true},
        {longJapanese + u'/' + longJapanese, true},
        {longJapanese + u'プ', false},
        {QStringLiteral("PDF/"), false},
        {QStringLiteral("/draft"), false},
        {QStringLiteral("PDF/a/b"), false},
        {QStringLiteral("PDF/dr aft"), false},
        {QStringLiteral("PDF/#x"), false},
        {QStringLiteral("PDF/\"x\""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPrinterName(c.name), c.ok) << c.name.toStdString();

    // An instance is written as CUPS writes it, on its own line, the queue's line untouched.
    EXPECT_EQ(WithDefaultPrinter("Dest PDF media=A4\nDest PDF/draft copies=2\nDefault PDF2\n",
                                 QStringLiteral("PDF/draft"), {{QStringLiteral("media"), QStringLiteral("A5")}}),
              QByteArray("Dest PDF media=A4\nDefault PDF/draft copies=2 media=A5\n"));
}

// The file is the user's and other programs': only the lines that make the default change,
// every other byte stays, whatever its encoding.
TEST_F(UserDefault, OnlyTheDefaultLinesChangeEveryOtherByteStays)
{
    const QByteArray fixture = "# Drucker f\xfcr das B\xfcro (Latin-1)\n"
                               "\n"
                               "Dest PDF2 media=A5 sides=two-sided-long-edge\n"
                               "\n"
                               "\n"
                               "Dest \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\x97\xe3\x83\xaa\xe3\x83\xb3\xe3\x82\xbf media=B5\n"
                               "Dest Other cpi=12   lpi=8\r\n"
                               "Default PDF media=A4\n"
                               "   # indented comment \xa7\n"
                               "Dest Last x=1";
    const QByteArray japanese = QStringLiteral(u"日本語プリンタ").toUtf8();
    const struct {
        const char* what;
        QString name;
        PrinterOptions options;
        QList<QPair<QByteArray, QByteArray>> changed; // line before, line after
        QByteArray appended;
    } cases[] = {
        {"another printer with options",
         QStringLiteral("PDF2"),
         {{QStringLiteral("media"), QStringLiteral("Letter")}},
         {{"Dest PDF2 media=A5 sides=two-sided-long-edge\n", "Default PDF2 media=Letter sides=two-sided-long-edge\n"},
          {"Default PDF media=A4\n", "Dest PDF media=A4\n"}},
         {}},
        {"a Japanese name",
         QStringLiteral(u"日本語プリンタ"),
         {},
         {{"Dest " + japanese + " media=B5\n", "Default " + japanese + " media=B5\n"},
          {"Default PDF media=A4\n", "Dest PDF media=A4\n"}},
         {}},
        {"a line ended by CR LF",
         QStringLiteral("Other"),
         {{QStringLiteral("orientation-requested"), QStringLiteral("4")}},
         {{"Dest Other cpi=12   lpi=8\r\n", "Default Other cpi=12 lpi=8 orientation-requested=4\r\n"},
          {"Default PDF media=A4\n", "Dest PDF media=A4\n"}},
         {}},
        {"the default again, nothing new", QStringLiteral("PDF"), {}, {}, {}},
        {"a printer without a line",
         QStringLiteral("PDF/draft"),
         {},
         {{"Default PDF media=A4\n", "Dest PDF media=A4\n"}, {"Dest Last x=1", "Dest Last x=1\n"}},
         "Default PDF/draft\n"},
    };
    const QString file = home.path() + QStringLiteral("/.cups/lpoptions");
    // Kept elsewhere and linked, as dotfile managers do.
    const QString target = home.path() + QStringLiteral("/dotfiles/lpoptions");
    for (bool linked : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (linked ? ", linked" : ""));
            QDir(home.path()).removeRecursively();
            QDir().mkpath(home.path() + QStringLiteral("/.cups"));
            QDir().mkpath(home.path() + QStringLiteral("/dotfiles"));
            const QString written = linked ? target : file;
            QFile f(written);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(fixture);
            f.close();
            if (linked) {
                ASSERT_TRUE(QFile::link(QStringLiteral("../dotfiles/lpoptions"), file));
            }

            SetUserDefaultPrinter(c.name, c.options);

            QByteArray expected = fixture;
            for (const auto& [from, to] : c.changed) {
                ASSERT_TRUE(expected.contains(from));
                expected.replace(from, to);
            }
            expected += c.appended;
            QFile back(written);
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            EXPECT_EQ(back.readAll(), expected);
            EXPECT_EQ(QFileInfo(file).isSymLink(), linked);
            EXPECT_EQ(DefaultPrinterIn(ReadUserLpoptions()), c.name);
        }
    }
}

// A FIFO in the file's place is no file: reading it gives nothing at once, and setting the
// default leaves it there, writes nothing through it and says why.
TEST_F(UserDefault, AFifoIsNoFileAndIsNeverWaitedOn)
{
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/.cups")));
    FifoWatch fifo(UserLpoptionsPath());
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(ReadUserLpoptions(), QString());
    try {
        SetUserDefaultPrinter(QStringLiteral("PDF"), {{QStringLiteral("media"), QStringLiteral("A4")}});
        ADD_FAILURE() << "the default was set through a FIFO";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral(u"名前付きパイプ"))) << e.text().toStdString();
    }
    EXPECT_FALSE(fifo.stop()) << "a reader waited on the FIFO";
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.written(), QByteArray());
}
