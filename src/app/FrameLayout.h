#pragma once

#include <optional>

// The main window's layout as arithmetic in twips, so it can be checked without widgets.
// Positions in the status bar are inside the status bar.

struct StatusBarInput {
    double innerWidth = 0;        // W, the window's client width
    bool cyaret = false;          // the caret-position indicator is shown
    double indicatorWidth = 0;    // the width the indicator's text needs
    double indicatorMinWidth = 0; // its design width, that of "    0:    0"
};

struct StatusBarLayout {
    bool indicatorVisible = false;
    std::optional<double> indicatorLeft; // only when visible; a hidden indicator keeps its place
    double hintWidth = 15;
    // The indicator grows to its text (six or more digits) but never below its design width.
    double indicatorWidth = 0;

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
    double indicatorMinWidth = 0;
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

// A window's client area on the screen, in twips.
struct ClientPlace {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ClientPlace&) const = default;
};
// The widths of the window manager's frame around the client area.
struct FrameWidths {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The place that puts the window with its frame on the screen (0,0 to screenWidth x
// screenHeight): moved in as far as the frame stands out, and smaller only where the framed
// window is larger than the screen, never below least (the default size), in which case it
// starts at the screen's edge. A window that lies on the screen keeps its place.
ClientPlace FrameOnScreen(const ClientPlace& client, const FrameWidths& frame, double screenWidth,
                          double screenHeight, double leastWidth, double leastHeight);
