#pragma once

#include <optional>

// The main window's layout as arithmetic in twips, so it can be checked without widgets.
// Positions in the status bar are inside the status bar.

struct StatusBarInput {
    double innerWidth = 0;      // W, the window's client width
    bool cyaret = false;        // the caret-position indicator is shown
    double indicatorWidth = 0;  // width of that indicator
};

struct StatusBarLayout {
    bool indicatorVisible = false;
    std::optional<double> indicatorLeft; // only when visible; a hidden indicator keeps its place
    double hintWidth = 15;

    bool operator==(const StatusBarLayout&) const = default;
};

struct FrameInput {
    double innerWidth = 0;  // W
    double innerHeight = 0; // H
    bool minimised = false;
    bool toolbarVisible = true;
    double toolbarHeight = 0;
    bool statusBarVisible = true;
    double statusBarHeight = 0;
    bool cyaret = false;
    double indicatorWidth = 0;
    double viewBorder = 0; // the view pane's border on each side; the text pane fills its inside
};

struct FrameLayout {
    StatusBarLayout status;
    double viewTop = 0;
    double viewWidth = 0;
    double viewHeight = 0;
    double textWidth = 0;
    double textHeight = 0;

    bool operator==(const FrameLayout&) const = default;
};

StatusBarLayout LayoutStatusBar(const StatusBarInput& in);
// Nothing when the window is minimised: its layout stays as it was.
std::optional<FrameLayout> LayoutMainWindow(const FrameInput& in);
