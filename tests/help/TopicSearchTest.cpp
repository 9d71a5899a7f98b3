// Full-text search rules: words found inside Japanese text, every word needed, title first.
#include "help/viewer/TopicSearch.h"

#include <gtest/gtest.h>

namespace {
// Three small topics that share words on purpose. 印刷 is in the title of a.html and only in the
// text of b.html, while 選びます is in the texts of b.html and c.html but not in a.html.
TopicSearch make()
{
    return TopicSearch({
        {QUrl(QStringLiteral("qthelp://x/a.html")), QStringLiteral(u"印刷"), QStringLiteral(u"表示中の文章を印刷します。印刷中は中止できます。")},
        {QUrl(QStringLiteral("qthelp://x/b.html")), QStringLiteral(u"プリンタの設定"), QStringLiteral(u"印刷に使うプリンタと用紙を選びます。")},
        {QUrl(QStringLiteral("qthelp://x/c.html")), QStringLiteral(u"サウンド"), QStringLiteral(u"WAV ファイルを選びます。")},
    });
}

// Keeps the order of the hits, so comparing the list checks the ranking as well as which topics
// were found.
QStringList names(const QList<TopicSearch::Hit>& hits)
{
    QStringList out;
    for (const auto& h : hits)
        out << h.url.fileName();
    return out;
}

TEST(TopicSearch, FindsWordsWhereverTheyStand)
{
    const TopicSearch s = make();
    const struct {
        QString query;
        QStringList expected;
    } cases[] = {
        {QStringLiteral(u"用紙"), {QStringLiteral("b.html")}},
        {QStringLiteral(u"印刷"), {QStringLiteral("a.html"), QStringLiteral("b.html")}}, // title first
        {QStringLiteral(u"選びます"), {QStringLiteral("b.html"), QStringLiteral("c.html")}},
        {QStringLiteral(u"プリンタ　用紙"), {QStringLiteral("b.html")}}, // ideographic space
        {QStringLiteral(u"プリンタ サウンド"), {}}, // every word is needed
        {QStringLiteral(u"ｗａｖ"), {QStringLiteral("c.html")}},
        {QStringLiteral("wav"), {QStringLiteral("c.html")}},
        {QStringLiteral("  "), {}},
        {QString(), {}},
    };
    // Blank and empty queries must give no hits. A search that asks whether every word is present
    // would otherwise accept each topic, since there is no word to fail.
    for (const auto& c : cases)
        EXPECT_EQ(names(s.find(c.query)), c.expected) << c.query.toStdString();
}

TEST(TopicSearch, TheExcerptShowsThePlaceFound)
{
    // One topic only has 用紙, so hits[0] is certain. The assertion on the size guards the indexing
    // below it.
    const QList<TopicSearch::Hit> hits = make().find(QStringLiteral(u"用紙"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_TRUE(hits[0].excerpt.contains(QStringLiteral(u"プリンタと用紙を選びます"))) << hits[0].excerpt.toStdString();
    EXPECT_EQ(hits[0].title, QStringLiteral(u"プリンタの設定"));
}

TEST(TopicSearch, TopicTextComesWithoutMarkup)
{
    // The escaped bytes are 印刷 in UTF-8. The body checks two things at once: the inline tag must
    // join A and B without a space, and the entity must become a plain ampersand.
    const TopicSearch::Topic t = TopicFromHtml(QUrl(QStringLiteral("qthelp://x/t.html")),
        QByteArray("<html><head><title>\xe5\x8d\xb0\xe5\x88\xb7</title></head><body><p>A<b>B</b>&amp;C</p></body></html>"));
    EXPECT_EQ(t.title, QStringLiteral(u"印刷"));
    // Trimmed first, because space around the text does not matter to the search. Space inside it
    // would split a word and does matter.
    EXPECT_EQ(t.text.trimmed(), QStringLiteral("AB&C"));
}
} // namespace
