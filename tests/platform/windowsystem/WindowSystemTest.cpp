// The factory picks each window system's parts by the name of the platform Qt runs on.
#include "platform/windowsystem/WindowSystem.h"

#include "platform/SourcedClipboard.h"
#include "platform/qt/QtClipboardSource.h"
#ifdef PASTREL_HAVE_X11
#include "platform/x11/X11ClipboardSource.h"
#endif
#ifdef PASTREL_HAVE_WAYLAND
#include "platform/wayland/WaylandClipboardSource.h"
#endif

#include <gtest/gtest.h>

namespace {
// Calls CreateWindowSystem with platform names and checks by dynamic_cast which clipboard source
// came out, and in the first test also whether the placement places windows. The result depends on
// WAYLAND_DISPLAY too, so each test sets it through an EnvScope before the first call and keeps
// that object until the end. sourceOf reaches the source through the SourcedClipboard inside the
// WindowSystem, so the reference is good only while that WindowSystem lives.
ClipboardSource& sourceOf(const WindowSystem& ws)
{
    auto* sourced = dynamic_cast<SourcedClipboard*>(ws.clipboard.get());
    EXPECT_NE(sourced, nullptr);
    return sourced->source();
}

// Sets an environment variable (unset for a null value) for one scope.
class EnvScope {
public:
    // The old state is read in the initializers, before the body changes the variable.
    EnvScope(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        // Null and empty differ here: QByteArray() unsets the variable, while an empty but
        // non-null value sets it to nothing.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvScope()
    {
        // qgetenv gives an empty result both for an unset variable and for an empty one; had_
        // tells them apart, so the variable is not left set where it was unset before.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; string literals do.
    const char* name_;
    bool had_;
    QByteArray old_;
};
} // namespace

TEST(WindowSystem, EachPlatformGetsItsSourceAndPlacement)
{
    // No compositor: "wayland" falls back to Qt's clipboard.
    const EnvScope noDisplay("WAYLAND_DISPLAY", QByteArray());
    // In the "wayland" row only the clipboard falls back: the placement still reports that it
    // places no windows. The last row stands for any name the factory does not know.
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
        // Together with the check above, this rules out a third kind of source: what is not X11's
        // must be Qt's.
        EXPECT_EQ(dynamic_cast<QtClipboardSource*>(&source) != nullptr, !c.x11Source) << c.platform;
        EXPECT_EQ(ws.placement->placesWindows(), c.placesWindows) << c.platform;
    }
}

#ifdef PASTREL_HAVE_WAYLAND
// On a compositor with data-control the Wayland source, on any other platform not even then.
TEST(WindowSystem, WaylandWithDataControlGetsTheWaylandSource)
{
    // The compositor is named in a variable of its own, so the test does not pick up the display
    // of the session it is started from.
    const QByteArray compositor = qgetenv("PASTREL_WAYLAND_DISPLAY");
    if (compositor.isEmpty())
        GTEST_SKIP() << "no private Wayland compositor: start one with scripts/sway.sh (./test.sh does)";
    const EnvScope display("WAYLAND_DISPLAY", compositor);
    const struct {
        const char* platform;
        bool waylandSource;
    } cases[] = {{"wayland", true}, {"offscreen", false}};
    for (const auto& c : cases) {
        const WindowSystem ws = CreateWindowSystem(QString::fromLatin1(c.platform));
        ASSERT_TRUE(ws.clipboard) << c.platform;
        ClipboardSource& source = sourceOf(ws);
        EXPECT_EQ(dynamic_cast<WaylandClipboardSource*>(&source) != nullptr, c.waylandSource) << c.platform;
        EXPECT_EQ(dynamic_cast<QtClipboardSource*>(&source) != nullptr, !c.waylandSource) << c.platform;
    }
}
#endif
