#include "memory/textpane/LineIndex.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

namespace {

struct Case {
    const char16_t* text;
    std::vector<const char16_t*> lines; // the text of each line, its break left out
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << QString::fromUtf16(c.text).toUtf8().toPercentEncoding().toStdString();
}

class LineIndexCases : public ::testing::TestWithParam<Case> {};

TEST_P(LineIndexCases, LfAndCrLfEndALineALoneCrStaysInIt)
{
    const QString text = QString::fromUtf16(GetParam().text);
    LineIndex index;
    index.build(text);
    EXPECT_EQ(index.textLength(), text.size());
    QStringList lines;
    for (qsizetype i = 0; i < index.lineCount(); ++i)
        lines << text.mid(index.lineStart(i), index.lineLength(i));
    QStringList expected;
    for (const char16_t* l : GetParam().lines)
        expected << QString::fromUtf16(l);
    EXPECT_EQ(lines, expected);
    // Every offset maps to the line whose range holds it, a break to the line it ends.
    for (qsizetype off = 0; off <= text.size(); ++off) {
        const qsizetype line = index.lineOf(off);
        EXPECT_LE(index.lineStart(line), off);
        if (line + 1 < index.lineCount()) {
            EXPECT_LT(off, index.lineStart(line + 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, LineIndexCases,
    ::testing::Values(Case{u"", {u""}}, Case{u"abc", {u"abc"}},
                      Case{u"a\nb\nc", {u"a", u"b", u"c"}}, Case{u"a\r\nb\r\nc", {u"a", u"b", u"c"}},
                      Case{u"a\rb\rc", {u"a\rb\rc"}},                       // a lone CR is a mark
                      Case{u"a\nb\r\nc\rd", {u"a", u"b", u"c\rd"}},         // mixed
                      Case{u"a\n", {u"a", u""}}, Case{u"a\r\n", {u"a", u""}}, // a break at the end
                      Case{u"\n\n", {u"", u"", u""}}, Case{u"\r\n\n\r", {u"", u"", u"\r"}},
                      Case{u"\n\r\n", {u"", u"", u""}}, Case{u"\r\r\n", {u"\r", u""}},
                      Case{u"\n\r", {u"", u"\r"}},
                      // Long enough for the wide scan, with breaks across its 16-unit rounds.
                      Case{u"0123456789abcd\r\n0123456789abcdef\n0123456789abcde\r\nz",
                           {u"0123456789abcd", u"0123456789abcdef", u"0123456789abcde", u"z"}}));

TEST(LineIndex, LineEndsExcludeTheBreak)
{
    LineIndex index;
    index.build(u"ab\r\n\rc\nxyz");
    ASSERT_EQ(index.lineCount(), 3);
    EXPECT_EQ(index.lineEnd(0), 2);
    EXPECT_EQ(index.lineLength(1), 2); // the lone CR belongs to the line
    EXPECT_EQ(index.lineEnd(1), 6);
    EXPECT_EQ(index.lineEnd(2), 10);
    EXPECT_EQ(index.longestLine(), 2);
}

// Incremental updates must agree with a fresh scan, also where an edit makes or breaks a
// CR LF at its edges (which changes where a line ends, not where the next one starts).
TEST(LineIndex, ReplaceAgreesWithRebuild)
{
    std::mt19937 rng(7);
    const char16_t alphabet[] = {u'a', u'\r', u'\n', u'\r', u'\n', u'b'};
    auto randomText = [&](int maxLen) {
        QString s;
        const int n = int(rng() % unsigned(maxLen + 1));
        for (int i = 0; i < n; ++i)
            s.append(QChar(alphabet[rng() % 6]));
        return s;
    };
    QString text = randomText(60);
    LineIndex index;
    index.build(text);
    for (int round = 0; round < 3000; ++round) {
        const qsizetype pos = qsizetype(rng() % unsigned(text.size() + 1));
        const qsizetype removed = qsizetype(rng() % unsigned(text.size() - pos + 1)) % 6;
        const QString inserted = randomText(4);
        text.replace(pos, removed, inserted);
        index.replace(text, pos, removed, inserted.size());
        LineIndex fresh;
        fresh.build(text);
        ASSERT_EQ(index.lineCount(), fresh.lineCount()) << "round " << round;
        ASSERT_EQ(index.textLength(), text.size());
        for (qsizetype i = 0; i < index.lineCount(); ++i) {
            ASSERT_EQ(index.lineStart(i), fresh.lineStart(i)) << "round " << round;
            ASSERT_EQ(index.lineEnd(i), fresh.lineEnd(i)) << "round " << round;
        }
    }
}

} // namespace
