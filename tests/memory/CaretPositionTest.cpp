#include "memory/CaretPosition.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char16_t* text;
    qsizetype s;
    qsizetype column;
    qsizetype row;
};
} // namespace

TEST(CaretPosition, LfAndCrLfBreakALineALoneCrIsAColumn)
{
    const QString longLines = QString(40, u'x') + u'\n' + QString(17, u'y') + QStringLiteral("\r\n") + QString(5, u'z');
    const Case cases[] = {
        {u"", 0, 1, 1},
        {u"abcdef", 3, 4, 1},
        {u"ab\r\ncd\r\nef", 8, 1, 3},          // start of the third line
        {u"ab\r\ncd\r\nef", 10, 3, 3},
        {u"ab\ncd\nef", 6, 1, 3},               // the same with LF alone
        {u"a\nb\nc", 5, 2, 3},                  // at its end (Ctrl+End): row 3
        {u"a\nb\r\nc\rd", 8, 4, 3},            // mixed; the lone CR is a column
        {u"ab\r\ncd", 3, 4, 1},                 // between CR and LF: the pair is not in the part
        {u"ab\rcd", 5, 6, 1},                    // a lone CR does not break
        {u"a\n", 2, 1, 2},                       // a break at the end opens an empty line
        {u"\r\n\n\r\n", 5, 1, 4},              // empty lines
        {u"全角\tx\r\n", 4, 5, 1},              // full-width and tab count one each
        {u"\r\r\n", 3, 1, 2},                   // a CR before a CR LF
        {u"abc", 99, 4, 1},                       // past the end is the end
    };
    for (const Case& c : cases) {
        const CaretPosition p = caretPositionAt(QStringView(c.text), c.s);
        EXPECT_EQ(p, (CaretPosition{c.column, c.row})) << QString::fromUtf16(c.text).toStdString() << " @" << c.s;
    }
    // Long enough for the wide scan, with breaks inside its 16-unit rounds.
    EXPECT_EQ(caretPositionAt(longLines, longLines.size()), (CaretPosition{6, 3}));
    EXPECT_EQ(caretPositionAt(longLines, 41 + 17), (CaretPosition{18, 2}));
    EXPECT_EQ(caretPositionAt(longLines, 40), (CaretPosition{41, 1}));
}

TEST(CaretPosition, CaptionPadsToFiveAndShowsLongerNumbersWhole)
{
    EXPECT_EQ(caretCaption(0, 0), QStringLiteral("    0:    0"));
    EXPECT_EQ(caretCaption(12, 3), QStringLiteral("   12:    3"));
    EXPECT_EQ(caretCaption(99999, 1), QStringLiteral("99999:    1"));
    EXPECT_EQ(caretCaption(123456, 1234567), QStringLiteral("123456:1234567"));
}
