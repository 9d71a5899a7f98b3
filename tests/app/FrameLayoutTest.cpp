#include "app/FrameLayout.h"
#include "core/Twips.h"

#include <gtest/gtest.h>
#include <ostream>

std::ostream& operator<<(std::ostream& os, const StatusBarLayout& s)
{
    return os << "{visible " << s.indicatorVisible << " left " << (s.indicatorLeft ? *s.indicatorLeft : -1) << " hint "
              << s.hintWidth << " indicator " << s.indicatorWidth << "}";
}
std::ostream& operator<<(std::ostream& os, const FrameLayout& f)
{
    return os << "{" << f.status << " view " << f.viewTop << "/" << f.viewWidth << "x" << f.viewHeight << " text "
              << f.textWidth << "x" << f.textHeight << "}";
}

namespace {
TEST(LayoutStatusBar, IndicatorAndHintLine)
{
    const struct {
        StatusBarInput in;
        StatusBarLayout expected;
    } cases[] = {
        {{8000, false, 1200}, {false, std::nullopt, 7760}},   // hint ends at W - 120
        {{8000, true, 1200}, {true, 6680, 6500}},             // ends 60 before the indicator
        {{255, false, 0}, {false, std::nullopt, 15}},         // x - 180 = 15 is not greater than 15
        {{256, false, 0}, {false, std::nullopt, 16}},
        {{100, false, 0}, {false, std::nullopt, 15}},
        {{0, false, 0}, {false, std::nullopt, 15}},
        {{1000, true, 1200}, {true, -320, 15}},               // indicator wider than the bar
        {{8000.4, true, 1200.2}, {true, 6680.2, 6500}},       // x is rounded, the left is not
        {{8000.5, false, 0}, {false, std::nullopt, 7760}},    // 7940.5 rounds to even
        {{8001.5, false, 0}, {false, std::nullopt, 7762}},
    };
    for (const auto& c : cases) {
        const StatusBarLayout got = LayoutStatusBar(c.in);
        EXPECT_EQ(got.indicatorVisible, c.expected.indicatorVisible) << c.in.innerWidth;
        ASSERT_EQ(got.indicatorLeft.has_value(), c.expected.indicatorLeft.has_value()) << c.in.innerWidth;
        if (got.indicatorLeft) {
            EXPECT_DOUBLE_EQ(*got.indicatorLeft, *c.expected.indicatorLeft) << c.in.innerWidth;
        }
        EXPECT_DOUBLE_EQ(got.hintWidth, c.expected.hintWidth) << c.in.innerWidth;
    }
}

TEST(LayoutStatusBar, IndicatorGrowsToItsTextAndTheHintLineGivesWay)
{
    // Widths as a bold fixed-pitch face gives them: 90 twips a character, 30 of frame each side.
    constexpr double design = 11 * 90 + 60;  // "    0:    0"
    constexpr double six = 13 * 90 + 60;     // "123457:150001"
    constexpr double seven = 15 * 90 + 60;   // "1020002:1000001"
    const struct {
        const char* what;
        StatusBarInput in;
        double width, left, hint;
    } cases[] = {
        {"design caption", {8000, true, design, design}, design, 6830, 6650},
        {"a narrower text keeps the design width", {8000, true, design - 45, design}, design, 6830, 6650},
        {"six digits", {8000, true, six, design}, six, 6650, 6470},
        {"seven digits", {8000, true, seven, design}, seven, 6470, 6290},
        {"seven digits in a narrow window", {1500, true, seven, design}, seven, -30, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StatusBarLayout got = LayoutStatusBar(c.in);
        EXPECT_DOUBLE_EQ(got.indicatorWidth, c.width);
        ASSERT_TRUE(got.indicatorLeft.has_value());
        EXPECT_DOUBLE_EQ(*got.indicatorLeft, c.left);
        EXPECT_DOUBLE_EQ(got.hintWidth, c.hint);
        // The indicator's right edge stays 120 from the bar's, and the hint line ends 60 before it.
        EXPECT_DOUBLE_EQ(*got.indicatorLeft + got.indicatorWidth, c.in.innerWidth - 120);
        if (got.hintWidth > 15) {
            EXPECT_DOUBLE_EQ(120 + got.hintWidth, *got.indicatorLeft - 60);
        }
    }
    // Hidden, it still takes its text's width, ready for when Cyaret is switched on.
    const StatusBarLayout hidden = LayoutStatusBar({8000, false, six, design});
    EXPECT_DOUBLE_EQ(hidden.indicatorWidth, six);
    EXPECT_DOUBLE_EQ(hidden.hintWidth, 7760);
}

TEST(LayoutMainWindow, ViewPaneBetweenTheStrips)
{
    // W, H, minimised, toolbar visible/height, status visible/height, cyaret, indicator, border, its least width
    const struct {
        FrameInput in;
        FrameLayout expected;
    } cases[] = {
        {{8085, 3600, false, true, 495, true, 405, false, 1200, 0}, {{false, std::nullopt, 7845, 1200}, 495, 8115, 2700, 8115, 2700}},
        {{8085, 3600, false, false, 495, true, 405, false, 1200, 0}, {{false, std::nullopt, 7845, 1200}, 0, 8115, 3195, 8115, 3195}},
        {{8085, 3600, false, true, 495, false, 405, false, 1200, 0}, {{false, std::nullopt, 7845, 1200}, 495, 8115, 3105, 8115, 3105}},
        {{8085, 3600, false, false, 495, false, 405, false, 1200, 0}, {{false, std::nullopt, 7845, 1200}, 0, 8115, 3600, 8115, 3600}},
        // so low that the strips take it all: nothing negative
        {{8085, 900, false, true, 495, true, 405, false, 1200, 0}, {{false, std::nullopt, 7845, 1200}, 495, 8115, 0, 8115, 0}},
        {{8085, 600, false, true, 495, true, 405, true, 1200, 30}, {{true, 6765, 6585, 1200}, 495, 8115, 0, 8055, 0}},
        // the status bar's height counts as a whole number, halves to even
        {{8085, 3600, false, true, 495, true, 404.5, false, 0, 0}, {{false, std::nullopt, 7845, 0}, 495, 8115, 2701, 8115, 2701}},
        // a border each side leaves the inside to the text pane
        {{8085, 3600, false, true, 495, true, 405, true, 1200, 30}, {{true, 6765, 6585, 1200}, 495, 8115, 2700, 8055, 2640}},
        {{0, 0, false, true, 495, true, 405, false, 0, 30}, {{false, std::nullopt, 15, 0}, 495, 30, 0, 0, 0}},
        // a text narrower than the design caption keeps the design width
        {{8085, 3600, false, true, 495, true, 405, true, 900, 30, 1200}, {{true, 6765, 6585, 1200}, 495, 8115, 2700, 8055, 2640}},
    };
    for (const auto& c : cases) {
        const auto got = LayoutMainWindow(c.in);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected) << "W " << c.in.innerWidth << " H " << c.in.innerHeight;
    }
}

TEST(LayoutMainWindow, MinimisedChangesNothing)
{
    FrameInput in{8085, 3600, true, true, 495, true, 405, true, 1200, 0};
    EXPECT_FALSE(LayoutMainWindow(in).has_value());
    in.minimised = false;
    EXPECT_TRUE(LayoutMainWindow(in).has_value());
}

TEST(Centering, NeverAboveOrLeftOfTheScreen)
{
    const struct {
        double size, screen, expected;
    } cases[] = {
        {4000, 14400, 5200}, {14400, 14400, 0}, {20000, 14400, 0}, {0, 14400, 7200}, {4001, 14400, 5199.5}, {1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CenteredTop(c.size, c.screen), c.expected) << c.size << " on " << c.screen;
        EXPECT_DOUBLE_EQ(CenteredLeft(c.size, c.screen), c.expected) << c.size << " on " << c.screen;
    }
    // The one-argument forms centre on the primary screen (offscreen: a real screen size).
    const QSizeF screen = Twips::screenSize();
    EXPECT_DOUBLE_EQ(CenteredTop(1500), CenteredTop(1500, screen.height()));
    EXPECT_DOUBLE_EQ(CenteredLeft(1500), CenteredLeft(1500, screen.width()));
    EXPECT_DOUBLE_EQ(CenteredLeft(screen.width() * 2), 0);
}
} // namespace

namespace {
// The window manager's frame, too, lies on the screen: the window moves in as far as its frame
// stands out, and shrinks only where the framed window is larger than the screen.
TEST(FrameOnScreen, TheFramedWindowLiesOnTheScreen)
{
    const auto px = [](double pixels) { return pixels * 15; };
    const FrameWidths frame{px(1), px(20), px(1), px(5)};
    const double least[2] = {5000, 3000};
    const struct {
        const char* what;
        ClientPlace client;
        FrameWidths frame;
        double screenWidth, screenHeight;
        ClientPlace expected;
    } cases[] = {
        {"inside, frame too", {px(40), px(40), px(600), px(300)}, frame, px(1024), px(768), {px(40), px(40), px(600), px(300)}},
        {"no frame", {0, 0, px(1024), px(768)}, {}, px(1024), px(768), {0, 0, px(1024), px(768)}},
        // The whole screen wide: the frame's borders take their room from the client.
        {"screen wide", {0, px(168), px(1024), px(600)}, frame, px(1024), px(768), {px(1), px(163), px(1022), px(600)}},
        {"at the lower right corner", {px(624), px(468), px(400), px(300)}, frame, px(1024), px(768),
         {px(623), px(463), px(400), px(300)}},
        {"title bar above the screen", {px(10), px(5), px(400), px(300)}, frame, px(1024), px(768),
         {px(10), px(20), px(400), px(300)}},
        // A screen that cannot hold the default size and the frame: the default size at its edge.
        {"tiny screen", {0, 0, px(340), px(200)}, frame, px(300), px(150), {px(1), px(20), 5000, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ClientPlace got = FrameOnScreen(c.client, c.frame, c.screenWidth, c.screenHeight, least[0], least[1]);
        EXPECT_EQ(got, c.expected) << "got " << got.left / 15 << "," << got.top / 15 << " " << got.width / 15 << " x "
                                   << got.height / 15 << " px";
    }
}
} // namespace
