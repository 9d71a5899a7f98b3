/*
 * Pins down how stored text becomes a number and how that number becomes an integer. ReadNumber
 * takes the number at the front of a text and gives 0 when there is none, while Rounded16 and
 * RoundedU32 round a double and return an empty optional when the result does not fit. Each table
 * row prints its input when it fails.
 */
#include "settings/NumberText.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>

namespace {
struct ReadCase {
    const char16_t* text;
    double expected;
};

TEST(ReadNumber, LeadingNumberOfTheText)
{
    const ReadCase cases[] = {
        {u"", 0},
        {u"   ", 0},
        {u"abc", 0},
        {u"1500", 1500},
        {u"  1500", 1500},
        {u"\t 42", 42},
        {u"-150", -150},
        {u"+7", 7},
        {u"- 7", 0},      // the sign must touch the digits
        {u"+-7", 0},
        {u"12abc", 12},
        {u"12 34", 12},   // a blank ends the number
        {u"1.5", 1.5},
        {u"-.5", -0.5},
        {u".", 0},
        {u"-", 0},
        {u"7.", 7},
        {u"1.2.3", 1.2},  // one decimal point only
        {u"1,5", 1},
        {u"1e3", 1},      // no exponent
        {u"0x10", 0},
        {u"&H10", 0},
        {u"１２", 0},     // full-width digits are no digits
        {u"007", 7},
        {u"3, 98", 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ReadNumber(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

TEST(ReadNumber, HugeNumbersStayHuge)
{
    // Doubles near 1e20 lie thousands apart, so twenty nines land exactly on 1e20.
    EXPECT_DOUBLE_EQ(ReadNumber(u"99999999999999999999"), 1e20);
    // 1 followed by 400 zeros is beyond the largest double, about 1.8e308, so it reads as infinity
    // with its sign kept.
    const QString tooLong = QStringLiteral("1") + QString(400, u'0');
    EXPECT_TRUE(std::isinf(ReadNumber(tooLong)) && ReadNumber(tooLong) > 0);
    EXPECT_TRUE(std::isinf(ReadNumber(QStringLiteral("-") + tooLong)) && ReadNumber(QStringLiteral("-") + tooLong) < 0);
}

// The range counts after rounding: 32767.49 becomes 32767 and fits, 32767.5 goes to the even 32768
// and does not, while -32768.5 goes to the even -32768 and fits.
TEST(Rounded16, HalvesToEvenWithinSixteenBits)
{
    const struct {
        double value;
        std::optional<int16_t> expected;
    } cases[] = {
        {0.5, 0},       {1.5, 2},        {2.5, 2},         {-0.5, 0},     {-1.5, -2},
        {-2.5, -2},     {0.49, 0},       {0.51, 1},        {1.4, 1},      {32767, 32767},
        {32767.49, 32767}, {32767.5, std::nullopt},        {32768, std::nullopt},
        {-32768, -32768}, {-32768.5, -32768}, {-32769, std::nullopt}, {1e20, std::nullopt},
        {INFINITY, std::nullopt}, {-INFINITY, std::nullopt}, {NAN, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rounded16(c.value), c.expected) << c.value;
}

// -0.4 rounds to zero and is taken, whereas 4294967295.5 rounds up to 2^32 and is refused.
TEST(RoundedU32, ColoursUpToThirtyTwoBits)
{
    const struct {
        double value;
        std::optional<uint32_t> expected;
    } cases[] = {
        {255, 255u}, {16777215, 16777215u}, {2147483656.0, 0x80000008u}, {4294967295.0, 0xFFFFFFFFu},
        {4294967295.5, std::nullopt}, {4294967296.0, std::nullopt}, {-1, std::nullopt}, {-0.4, 0u},
        {0.5, 0u}, {1e30, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundedU32(c.value), c.expected) << c.value;
}
} // namespace
