#include "toolbar/ToolbarArt.h"

#include <QString>

// The resources live in a static library; nothing would pull them in without this.
static void initToolbarResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(toolbar);
        return true;
    }();
    (void)done;
}

namespace ToolbarArt {
QString resourcePath(const char* baseName)
{
    initToolbarResources();
    return QStringLiteral(":/toolbar/") + QString::fromLatin1(baseName) + QStringLiteral(".xpm");
}

static QPixmap load(const QString& baseName)
{
    return QPixmap(resourcePath(baseName.toLatin1().constData()));
}

QPixmap raisedFace() { return load(QStringLiteral("face_raised")); }
QPixmap sunkenFace() { return load(QStringLiteral("face_sunken")); }
QPixmap glyph(int item) { return load(QStringLiteral("glyph_%1").arg(item, 2, 10, QLatin1Char('0'))); }
QPixmap overlay(int ix) { return load(QStringLiteral("overlay_%1").arg(ix)); }
} // namespace ToolbarArt
