#include "help/ProgramIcon.h"

#include <QString>

// The resources live in a static library; nothing would pull them in without this.
static void initHelpResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)done;
}

QPixmap IconFrame(int frame)
{
    initHelpResources();
    return QPixmap(QStringLiteral(":/icon/icon_%1.xpm").arg(frame == 1 ? 1 : 0));
}

QIcon ProgramIcon()
{
    return QIcon(IconFrame(0));
}
