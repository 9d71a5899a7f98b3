/*
 * Turns the compiled-in XPM images into pixmaps; any frame but 1 gives icon_0.
 */
#include "help/ProgramIcon.h"

#include "../../resources/icon/icon_0.xpm"
#include "../../resources/icon/icon_1.xpm"

QPixmap IconFrame(int frame)
{
    return QPixmap(frame == 1 ? icon_1 : icon_0);
}

QIcon ProgramIcon()
{
    return QIcon(IconFrame(0));
}
