// The viewer's window on the help file the build made, offscreen.
#include "LogCapture.h"
#include "WaitFor.h"
#include "help/viewer/HelpWindow.h"

#include <QFile>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QListWidget>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
const QString kHelpFile = QStringLiteral(PASTREL_HELP_FILE);

// Holds one window at a time. A test calls ask(), which builds the window on first use and keeps
// it for later requests, so history and tab changes carry over from one request to the next.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cache.isValid());
        // Set before a test builds its window, so that whatever the viewer puts under the user's
        // cache directory lands in the temporary one and no run sees the files of another.
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    }
    HelpWindow& open(const QString& file = kHelpFile)
    {
        // The new window is built before the assignment destroys the old one, so for a moment two
        // exist. A reference from an earlier open() is dead after this line.
        w = std::make_unique<HelpWindow>(file);
        return *w;
    }
    HelpWindow& ask(HelpCommand c, int context = 0, const QString& key = {})
    {
        // Only the first request builds a window. A test that has called open() with another file
        // keeps that window, but the request below still names kHelpFile.
        if (!w)
            open();
        w->handle({kHelpFile, c, key, context});
        return *w;
    }
    QString title() const { return w->browser()->documentTitle(); }

    // Declared before w, so it is destroyed after it: the window is gone before its cache
    // directory is removed.
    QTemporaryDir cache;
    std::unique_ptr<HelpWindow> w;
};
} // namespace

TEST_F(Viewer, ContentsAndHelpOnHelpShowTheirTopics)
{
    ask(HelpCommand::Contents);
    ASSERT_TRUE(w->errorText().isEmpty()) << w->errorText().toStdString();
    EXPECT_EQ(title(), QStringLiteral(u"Pastrel のヘルプ 目次"));
    EXPECT_EQ(w->tabs()->currentWidget(), w->contentsPage());
    // Only the start is compared, which leaves the window free to add words after the topic's
    // title.
    EXPECT_TRUE(w->windowTitle().startsWith(title()));
    ask(HelpCommand::HelpOnHelp);
    EXPECT_EQ(title(), QStringLiteral(u"ヘルプの使い方"));
}

// One window takes all the numbers in turn, so a request that did nothing would leave the previous
// title standing and fail on the next number.
TEST_F(Viewer, EachContextNumberShowsItsDialogsTopic)
{
    const std::pair<int, const char16_t*> cases[] = {
        {1, u"印刷"},           {2, u"プリンタの設定"}, {3, u"印刷フォントの選択"},
        {4, u"ツールバーの設定"}, {5, u"サウンドの設定（Windows3.1ライクな形）"},
        {6, u"サウンドの設定"},   {7, u"表示フォントの選択"}, {8, u"その他の設定"},
        {12, u"バージョン情報"},
    };
    for (const auto& [n, expected] : cases) {
        ask(HelpCommand::Context, n);
        EXPECT_EQ(title(), QString::fromUtf16(expected)) << n;
    }
    // A number without a topic says so instead of keeping the last topic.
    ask(HelpCommand::Context, 99);
    // The page itself must name the number asked for, here 99, so a blank page would not pass.
    EXPECT_TRUE(w->browser()->toPlainText().contains(QStringLiteral("99")));
}

// Two requests make a history of two topics. Going back and then forward must end on the second
// one, which shows that each request was entered as a step of its own.
TEST_F(Viewer, BackAndForwardWalkTheTopicsSeen)
{
    ask(HelpCommand::Contents);
    ask(HelpCommand::Context, 4);
    ASSERT_TRUE(w->browser()->isBackwardAvailable());
    w->browser()->backward();
    EXPECT_EQ(title(), QStringLiteral(u"Pastrel のヘルプ 目次"));
    w->browser()->forward();
    EXPECT_EQ(title(), QStringLiteral(u"ツールバーの設定"));
}

TEST_F(Viewer, KeywordSearchOpensTheListWithTheKeyInTheFocusedField)
{
    ask(HelpCommand::Context, 8);
    // The request before this one left a topic open, so the tab has to change from whatever that
    // showed. The empty key must leave the field empty and not filter the list.
    ask(HelpCommand::PartialKey, 0, QString());
    EXPECT_EQ(w->tabs()->currentWidget(), w->indexPage());
    EXPECT_TRUE(w->keywordField()->text().isEmpty());
    EXPECT_EQ(w->focusWidget(), w->keywordField());
    QHelpIndexModel* model = w->engine()->indexModel();
    // The help engine builds its keyword index in the background, so the rows arrive some time
    // after the window does. Counting without this wait could read an empty or half-filled model.
    ASSERT_TRUE(waitFor([&] { return model->rowCount() > 10; }));
    const int all = model->rowCount();

    w->keywordField()->setText(QStringLiteral(u"ツールバー")); // as typed: the list follows the field
    // Read straight after setText, with no event loop in between, so the filter has to run inside
    // the field's change signal. A delayed filter would still show the full count here.
    const int filtered = model->rowCount();
    EXPECT_GT(filtered, 0);
    EXPECT_LT(filtered, all);
    // The key goes to the field and not to the list, so Enter while typing must open a matching
    // topic without the user choosing a row first.
    QTest::keyClick(w->keywordField(), Qt::Key_Return);
    EXPECT_TRUE(title().startsWith(QStringLiteral(u"ツールバー"))) << title().toStdString();

    // A later contents request still opens the contents.
    ask(HelpCommand::Contents);
    EXPECT_EQ(w->tabs()->currentWidget(), w->contentsPage());
}

// A word of a topic's text finds that topic through the search tab, in Latin letters and in
// Japanese, whose words have no spaces between them; Enter opens the first topic found.
TEST_F(Viewer, FullTextSearchFindsATopicByAWordInItsText)
{
    open();
    const struct {
        QString query, topic;
    } cases[] = {
        {QStringLiteral("WAV"), QStringLiteral("dlg-sound.html")},
        {QStringLiteral(u"ｗａｖ"), QStringLiteral("dlg-sound.html")},
        {QStringLiteral(u"キャレット"), QStringLiteral("view.html")},
        {QStringLiteral(u"用紙　向き"), QStringLiteral("dlg-printsetup.html")},
    };
    // The second query is in full-width small letters and must still find the WAV topic. The
    // fourth has two words parted by an ideographic space, and a topic must be found for the pair.
    for (const auto& c : cases) {
        w->searchField()->setText(c.query);
        QStringList found;
        // Each result row keeps its topic's address under Qt::UserRole. The test compares only the
        // file name, so the rest of the address may change.
        for (int i = 0; i < w->searchResults()->count(); ++i)
            found << w->searchResults()->item(i)->data(Qt::UserRole).toUrl().fileName();
        EXPECT_TRUE(found.contains(c.topic)) << c.query.toStdString() << ": " << found.join(' ').toStdString();
    }
    // Follows queries that had results, so a count of 0 also shows that the old rows were cleared.
    w->searchField()->setText(QStringLiteral(u"存在しない語ｘｙｚ"));
    EXPECT_EQ(w->searchResults()->count(), 0);

    w->searchField()->setText(QStringLiteral(u"用紙"));
    QTest::keyClick(w->searchField(), Qt::Key_Return);
    EXPECT_EQ(w->browser()->source().fileName(), w->searchResults()->item(0)->data(Qt::UserRole).toUrl().fileName());
}

// A missing or damaged help file is the viewer's to tell the user; the file stays as it was.
TEST_F(Viewer, MissingOrDamagedFileGivesTheViewersMessage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("PT32.HLP"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.HLP"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 5000 bytes of one letter: the file exists and is not empty, so it must be told apart from
    // the missing one, and the bytes are easy to compare at the end.
    const QByteArray junk(5000, 'x');
    f.write(junk);
    f.close();
    const std::pair<QString, const char16_t*> cases[] = {{missing, u"見つかりません"},
                                                         {damaged, u"壊れている"}};
    for (const auto& [file, words] : cases) {
        SCOPED_TRACE(file.toStdString());
        // Starts before the window is built, so a warning logged by the constructor is caught as
        // well as one logged by a request.
        LogCapture log;
        HelpWindow& v = open(file);
        // Two requests go to the same broken file, yet a single warning is expected below. The
        // failure is logged once per window and not once per request.
        v.handle({file, HelpCommand::Context, {}, 4});
        v.handle({file, HelpCommand::PartialKey, {}, 0});
        EXPECT_TRUE(v.errorText().contains(QString::fromUtf16(words))) << v.errorText().toStdString();
        const QStringList logged = log.warnings("pastrel.help");
        ASSERT_EQ(logged.size(), 1) << log.dump();
        EXPECT_TRUE(logged[0].contains(file)) << log.dump();
        EXPECT_TRUE(v.browser()->toPlainText().contains(v.errorText()));
        // With no help data the tabs have nothing to list, so they must be disabled while the
        // message stands in the browser.
        EXPECT_FALSE(v.tabs()->isEnabled());
    }
    EXPECT_FALSE(QFile::exists(missing)); // not created as an empty collection
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares every byte after both requests, so an attempt to open the file that repaired or
    // rewrote any part of it would fail here.
    EXPECT_EQ(f.readAll(), junk);
}
