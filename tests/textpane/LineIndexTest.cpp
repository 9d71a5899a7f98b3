#include "memory/textpane/LineIndex.h"

#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

namespace {

struct Case {
    const char16_t* text;
    std::vector<qsizetype> starts;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << QString::fromUtf16(c.text).toUtf8().toPercentEncoding().toStdString();
}

class LineIndexCases : public ::testing::TestWithParam<Case> {};

TEST_P(LineIndexCases, BreaksOnlyAtCrLf)
{
    const QString text = QString::fromUtf16(GetParam().text);
    LineIndex index;
    index.build(text);
    EXPECT_EQ(index.starts(), GetParam().starts);
    EXPECT_EQ(index.textLength(), text.size());
    // Every offset maps to the line whose range holds it.
    for (qsizetype off = 0; off <= text.size(); ++off) {
        const qsizetype line = index.lineOf(off);
        EXPECT_LE(index.lineStart(line), off);
        if (line + 1 < index.lineCount()) {
            EXPECT_LT(off, index.lineStart(line + 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, LineIndexCases,
    ::testing::Values(Case{u"", {0}}, Case{u"abc", {0}}, Case{u"\r\n", {0, 2}}, Case{u"a\r\nb", {0, 3}},
                      Case{u"a\rb\nc", {0}}, Case{u"\r\r\n\n", {0, 3}}, Case{u"\n\r", {0}},
                      Case{u"x\r\n\r\n", {0, 3, 5}},
                      // Long enough for the wide scan, with a break across its 16-unit rounds.
                      Case{u"0123456789abcd\r\n0123456789abcdef\r\n", {0, 16, 34}}));

TEST(LineIndex, LineEndsExcludeTheBreak)
{
    LineIndex index;
    index.build(u"ab\r\n\rc\r\n");
    ASSERT_EQ(index.lineCount(), 3);
    EXPECT_EQ(index.lineEnd(0), 2);
    EXPECT_EQ(index.lineLength(1), 2); // the lone CR belongs to the line
    EXPECT_EQ(index.lineEnd(2), 8);
    EXPECT_EQ(index.longestLine(), 0);
}

// Incremental updates must agree with a fresh scan, also where an edit makes or breaks a
// CR LF at its edges.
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
        ASSERT_EQ(index.starts(), fresh.starts()) << "round " << round;
        ASSERT_EQ(index.textLength(), text.size());
    }
}

} // namespace
