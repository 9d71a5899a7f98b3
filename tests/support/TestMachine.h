#pragma once

// What a test process and every program it starts see of the machine, made the same on every
// machine: the fonts of the install script's packages alone (so font lists and text in
// screenshots never depend on what else is installed), no desktop's platform theme, style or
// scale. Called first thing in each test main; children inherit it.
#include <QByteArray>

#include <cstdlib>

inline void UseTestMachine()
{
    ::setenv("FONTCONFIG_FILE", PASTREL_TEST_FONTCONFIG, 1);
    for (const char* name : {"FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
                             "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                             "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "GTK_THEME", "XCURSOR_THEME", "XCURSOR_SIZE", "QT_LOGGING_RULES", "QT_LOGGING_CONF"})
        ::unsetenv(name);
    // Icon and theme lookups in the system's folders only, not in a desktop's additions.
    ::setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
    ::setenv("XDG_CONFIG_DIRS", "/etc/xdg", 1);
}
