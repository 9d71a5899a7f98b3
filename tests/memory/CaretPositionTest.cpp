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

TEST(CaretPosition, OnlyCrLfBreaksALine)
{
    const Case cases[] = {
        {u"", 0, 1, 1},
        {u"abcdef", 3, 4, 1},
        {u"ab\r\ncd\r\nef", 8, 1, 3},          // start of the third line
        {u"ab\r\ncd\r\nef", 10, 3, 3},
        {u"ab\r\ncd", 3, 4, 1},               // between CR and LF: the pair is not in the part
        {u"ab\rcd\nef", 8, 9, 1},             // lone CR and lone LF are columns
        {u"\r\n\r\n\r\n", 6, 1, 4},
        {u"全角\tx\r\n", 4, 5, 1},             // full-width and tab count one each
        {u"\r\r\n", 3, 1, 2},                 // a CR before a CR LF
        {u"abc", 99, 4, 1},                   // past the end is the end
    };
    for (const Case& c : cases) {
        const CaretPosition p = caretPositionAt(QStringView(c.text), c.s);
        EXPECT_EQ(p, (CaretPosition{c.column, c.row})) << QString::fromUtf16(c.text).toStdString() << " @" << c.s;
    }
}

TEST(CaretPosition, CaptionPadsToFiveAndShowsLongerNumbersWhole)
{
    EXPECT_EQ(caretCaption(0, 0), QStringLiteral("    0:    0"));
    EXPECT_EQ(caretCaption(12, 3), QStringLiteral("   12:    3"));
    EXPECT_EQ(caretCaption(99999, 1), QStringLiteral("99999:    1"));
    EXPECT_EQ(caretCaption(123456, 1234567), QStringLiteral("123456:1234567"));
}
