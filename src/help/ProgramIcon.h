#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon: two 32 x 32 frames in 16 colours, compiled in from resources/icon.
// Frame 0 is the icon of the windows; the version window alternates the two.
QPixmap IconFrame(int frame);
QIcon ProgramIcon();
