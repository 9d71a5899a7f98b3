// Every context number the program passes has its topic in the help project.
#include "help/HelpRequest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {
const QDir kSource(QStringLiteral(PASTREL_SOURCE_DIR));

// The numbers the windows and dialogs pass, each named kHelp... where it is set.
QSet<int> contextNumbersInTheProgram()
{
    static const QRegularExpression re(QStringLiteral(R"(constexpr\s+int\s+kHelp\w*\s*=\s*(\d+)\s*;)"));
    QSet<int> found;
    QDirIterator it(kSource.filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = re.globalMatch(text); m.hasNext();)
            found.insert(m.next().captured(1).toInt());
    }
    return found;
}

// Keyword ids of the project and the topic file each points at.
QMap<QString, QString> projectIds()
{
    QFile f(kSource.filePath(QStringLiteral("resources/help/pastrel.qhp")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QMap<QString, QString> ids;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("keyword")) {
            const QString id = xml.attributes().value(QLatin1String("id")).toString();
            if (!id.isEmpty())
                ids.insert(id, xml.attributes().value(QLatin1String("ref")).toString());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return ids;
}
} // namespace

TEST(HelpProject, EveryContextNumberOfTheProgramHasATopic)
{
    const QSet<int> numbers = contextNumbersInTheProgram();
    // The windows that have a number today; the scan must find at least these.
    for (int n : {4, 5, 6, 8, 12})
        EXPECT_TRUE(numbers.contains(n)) << "the scan missed context " << n;

    const QMap<QString, QString> ids = projectIds();
    const QDir help(kSource.filePath(QStringLiteral("resources/help")));
    QStringList wanted{kContentsIdentifier, kHelpOnHelpIdentifier};
    for (int n : numbers)
        wanted << ContextIdentifier(n);
    for (int n : {1, 2, 3, 7}) // the print and font dialogs' numbers
        wanted << ContextIdentifier(n);
    for (const QString& id : wanted) {
        ASSERT_TRUE(ids.contains(id)) << id.toStdString() << " has no topic in pastrel.qhp";
        EXPECT_TRUE(QFileInfo(help.filePath(ids[id])).isFile()) << ids[id].toStdString();
    }
}

TEST(HelpProject, EveryTopicFileIsInTheTableOfContents)
{
    QFile f(kSource.filePath(QStringLiteral("resources/help/pastrel.qhp")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QSet<QString> inToc;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("section"))
            inToc.insert(xml.attributes().value(QLatin1String("ref")).toString());
    }
    const QDir help(kSource.filePath(QStringLiteral("resources/help")));
    for (const QString& html : help.entryList({QStringLiteral("*.html")}, QDir::Files))
        EXPECT_TRUE(inToc.contains(html)) << html.toStdString() << " cannot be reached from the contents";
}

// The tabbed sound dialog's test holds the dialog until the sound has ended, and its stop face
// stops nothing: the topic says so and promises no stop while a test sounds.
TEST(HelpProject, TheSoundTopicSaysTheTestHoldsTheDialog)
{
    QFile f(kSource.filePath(QStringLiteral("resources/help/dlg-sound.html")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll()).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    EXPECT_TRUE(text.contains(QStringLiteral(u"鳴り終わるまで"))) << "says nothing of the wait";
    EXPECT_TRUE(text.contains(QStringLiteral(u"操作を受け付けません")));
    EXPECT_TRUE(text.contains(QStringLiteral(u"音を止めず")));
    for (const char16_t* promise : {u"停止ボタンが使えます", u"停止ボタンで止め", u"停止ボタンをクリックすると止ま"})
        EXPECT_FALSE(text.contains(QString::fromUtf16(promise))) << QString::fromUtf16(promise).toStdString();
}
