/*
 * Checks the caret arithmetic on plain strings, without a widget: steps by character and by word,
 * snapping off forbidden offsets and the range a double click takes. Offsets count UTF-16 units,
 * so a CR LF or a surrogate pair is two units long but a single step. Tables of cases feed the two
 * parameterised tests.
 */
#include "memory/textpane/CaretRules.h"

#include <QString>
#include <gtest/gtest.h>

#include <ostream>

namespace {

QString t(const char16_t* s)
{
    return QString::fromUtf16(s);
}

struct MoveCase {
    const char16_t* text;
    qsizetype from;
    qsizetype next;
    qsizetype previous;
};

// googletest finds this by argument-dependent lookup. Percent-encoding keeps CR and LF visible in
// its output, as %0D and %0A.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << t(c.text).toUtf8().toPercentEncoding().toStdString() << " at " << c.from;
}

class CharMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CharMoves, PairsCountAsOne)
{
    const QString s = t(GetParam().text);
    EXPECT_EQ(CaretRules::next(s, GetParam().from), GetParam().next);
    EXPECT_EQ(CaretRules::previous(s, GetParam().from), GetParam().previous);
}

// In CR CR LF only the second CR pairs with the LF, so from 1 the next stop is 3 and the previous
// one 0.
INSTANTIATE_TEST_SUITE_P(Texts, CharMoves,
    ::testing::Values(MoveCase{u"a\r\nb", 1, 3, 0}, MoveCase{u"a\r\nb", 3, 4, 1},
                      MoveCase{u"a\rb", 1, 2, 0}, MoveCase{u"a\nb", 2, 3, 1},
                      MoveCase{u"\r\r\n", 1, 3, 0}, MoveCase{u"x\U0001F600y", 1, 3, 0},
                      MoveCase{u"x\U0001F600y", 3, 4, 1}, MoveCase{u"", 0, 0, 0}, MoveCase{u"ab", 2, 2, 1}));

TEST(CaretRules, NoStopInsidePairs)
{
    // The units are a0, CR1, LF2 and the surrogates 3 and 4, so 2 and 4 lie inside pairs. The flag
    // of snap picks the way out: true goes on to 3, false back to 1.
    const QString s = t(u"a\r\n\U0001F600");
    EXPECT_TRUE(CaretRules::isStop(s, 1));
    EXPECT_FALSE(CaretRules::isStop(s, 2));
    EXPECT_FALSE(CaretRules::isStop(s, 4));
    EXPECT_EQ(CaretRules::snap(s, 2, true), 3);
    EXPECT_EQ(CaretRules::snap(s, 2, false), 1);
    EXPECT_EQ(CaretRules::snap(s, 99, false), s.size());
    EXPECT_EQ(CaretRules::snap(s, -5, true), 0);
}

struct WordCase {
    const char16_t* text;
    qsizetype from;
    qsizetype nextWord;
    qsizetype previousWord;
};

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << t(c.text).toUtf8().toPercentEncoding().toStdString() << " at " << c.from;
}

class WordMoves : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordMoves, CtrlArrows)
{
    const QString s = t(GetParam().text);
    EXPECT_EQ(CaretRules::nextWord(s, GetParam().from), GetParam().nextWord);
    EXPECT_EQ(CaretRules::previousWord(s, GetParam().from), GetParam().previousWord);
}

// Ctrl+Right also skips the blank after a word, 0 to 4 in "foo bar". Going back from the start of
// "cd" stops at 2, before the break, not at the start of "ab".
INSTANTIATE_TEST_SUITE_P(Texts, WordMoves,
    ::testing::Values(WordCase{u"foo bar", 0, 4, 0}, WordCase{u"foo bar", 4, 7, 0},
                      WordCase{u"foo bar", 7, 7, 4}, WordCase{u"foo  bar", 5, 8, 0},
                      // Line ends are stops of their own.
                      WordCase{u"ab\r\ncd", 2, 4, 0}, WordCase{u"ab\r\ncd", 4, 6, 2},
                      WordCase{u"ab\ncd", 2, 3, 0}, WordCase{u"ab\ncd", 3, 5, 2},
                      // A lone CR is a mark within its line.
                      WordCase{u"ab\rcd", 2, 3, 0}, WordCase{u"ab\rcd", 3, 5, 2},
                      WordCase{u"a.b", 0, 1, 0}, WordCase{u"x=1;", 1, 2, 0},
                      // Kanji and kana are words of their own.
                      WordCase{u"日本語です", 0, 3, 0}, WordCase{u"日本語です", 5, 5, 3}));

TEST(CaretRules, DoubleClickWord)
{
    // At the end of the text the word on the left is taken, so 7 gives 4 to 7, while the blank at
    // 3 is a range of its own.
    struct C {
        const char16_t* text;
        qsizetype at;
        qsizetype a, b;
    } cases[] = {
        {u"foo bar", 5, 4, 7},   {u"foo bar", 7, 4, 7},   {u"foo bar", 3, 3, 4},
        {u"ab\r\ncd", 2, 0, 2},  {u"ab\r\ncd", 4, 4, 6},  {u"", 0, 0, 0},
        {u"ab\ncd", 2, 0, 2},    {u"ab\ncd", 3, 3, 5},
        {u"カタカナとかな", 1, 0, 4},
    };
    for (const C& c : cases) {
        const auto w = CaretRules::wordAt(t(c.text), c.at);
        EXPECT_EQ(w.first, c.a) << QString::fromUtf16(c.text).toStdString() << " at " << c.at;
        EXPECT_EQ(w.second, c.b) << QString::fromUtf16(c.text).toStdString() << " at " << c.at;
    }
}

} // namespace
