// The factory picks each window system's parts by the name of the platform Qt runs on.
#include "platform/windowsystem/WindowSystem.h"

#include "platform/SourcedClipboard.h"
#include "platform/qt/QtClipboardSource.h"
#ifdef PASTREL_HAVE_X11
#include "platform/x11/X11ClipboardSource.h"
#endif

#include <gtest/gtest.h>

namespace {
ClipboardSource& sourceOf(const WindowSystem& ws)
{
    auto* sourced = dynamic_cast<SourcedClipboard*>(ws.clipboard.get());
    EXPECT_NE(sourced, nullptr);
    return sourced->source();
}
} // namespace

TEST(WindowSystem, EachPlatformGetsItsSourceAndPlacement)
{
    const struct {
        const char* platform;
        bool x11Source;
        bool placesWindows;
    } cases[] = {
#ifdef PASTREL_HAVE_X11
        {"xcb", true, true},
#endif
        {"offscreen", false, true},
        {"wayland", false, false},
        {"some-new-platform", false, true},
    };
    for (const auto& c : cases) {
        const WindowSystem ws = CreateWindowSystem(QString::fromLatin1(c.platform));
        ASSERT_TRUE(ws.clipboard && ws.placement) << c.platform;
        ClipboardSource& source = sourceOf(ws);
#ifdef PASTREL_HAVE_X11
        EXPECT_EQ(dynamic_cast<X11ClipboardSource*>(&source) != nullptr, c.x11Source) << c.platform;
#endif
        EXPECT_EQ(dynamic_cast<QtClipboardSource*>(&source) != nullptr, !c.x11Source) << c.platform;
        EXPECT_EQ(ws.placement->placesWindows(), c.placesWindows) << c.platform;
    }
}
