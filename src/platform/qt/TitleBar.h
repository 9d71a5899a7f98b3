#pragma once

#include <QString>

// The narrowest window whose title bar shows the whole title: the title in the title bar's
// (bold) font and the title bar's icon and buttons. The window manager draws the title in a
// font of its own that the toolkit cannot ask for, so this errs on the wide side.
int TitleBarWidth(const QString& title);
