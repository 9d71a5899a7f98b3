#include "app/FrameLayout.h"

#include <algorithm>
#include <cmath>

namespace {
// The indicator ends 120 twips from the right edge; the hint line starts at 120 and stops
// 60 twips short of the indicator (or of that edge).
constexpr double kRightMargin = 120;
constexpr double kHintLeftAndGap = 180;
constexpr double kMinHintWidth = 15;
// The view pane reaches past the right edge so that its right border is not seen.
constexpr double kViewOverhang = 30;

double whole(double v) { return std::nearbyint(v); }
} // namespace

StatusBarLayout LayoutStatusBar(const StatusBarInput& in)
{
    StatusBarLayout out;
    out.indicatorWidth = std::max(in.indicatorWidth, in.indicatorMinWidth);
    double x;
    if (in.cyaret) {
        out.indicatorVisible = true;
        out.indicatorLeft = in.innerWidth - out.indicatorWidth - kRightMargin;
        x = *out.indicatorLeft;
    } else {
        x = in.innerWidth - 60;
    }
    x = whole(x);
    out.hintWidth = x - kHintLeftAndGap > kMinHintWidth ? x - kHintLeftAndGap : kMinHintWidth;
    return out;
}

std::optional<FrameLayout> LayoutMainWindow(const FrameInput& in)
{
    if (in.minimised)
        return std::nullopt;
    FrameLayout out;
    out.status = LayoutStatusBar({in.innerWidth, in.cyaret, in.indicatorWidth, in.indicatorMinWidth});
    out.viewTop = in.toolbarVisible ? in.toolbarHeight : 0;
    out.viewWidth = in.innerWidth + kViewOverhang;
    const double statusHeight = in.statusBarVisible ? whole(in.statusBarHeight) : 0;
    const double h = in.innerHeight - out.viewTop - statusHeight;
    out.viewHeight = h > 0 ? h : 0;
    out.textWidth = std::max(0.0, out.viewWidth - 2 * in.viewBorder);
    out.textHeight = std::max(0.0, out.viewHeight - 2 * in.viewBorder);
    return out;
}

namespace {
// One axis of FrameOnScreen.
void fitAxis(double& start, double& size, double before, double after, double screen, double least)
{
    const double room = screen - before - after;
    if (size > room)
        size = std::max(room, std::min(least, size));
    const double first = before, last = screen - after - size;
    start = last < first ? first : std::clamp(start, first, last);
}
} // namespace

ClientPlace FrameOnScreen(const ClientPlace& client, const FrameWidths& frame, double screenWidth,
                          double screenHeight, double leastWidth, double leastHeight)
{
    ClientPlace out = client;
    fitAxis(out.left, out.width, frame.left, frame.right, screenWidth, leastWidth);
    fitAxis(out.top, out.height, frame.top, frame.bottom, screenHeight, leastHeight);
    return out;
}
