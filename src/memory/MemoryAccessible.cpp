/*
 * Supplies the accessible objects for the memory view: a picture pane is read as a graphic named
 * by what it shows, and other objects are offered to the text pane's function.
 */
#include "memory/MemoryAccessible.h"

#include "memory/PicturePane.h"
#include "memory/TextPaneAccessible.h"

#include <QAccessibleWidget>

namespace {
class PicturePaneAccessible : public QAccessibleWidget {
public:
    explicit PicturePaneAccessible(PicturePane* pane) : QAccessibleWidget(pane, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override
    {
        // Only the name is replaced; other texts come from the base class.
        if (t == QAccessible::Name)
            return static_cast<PicturePane*>(widget())->shownName();
        return QAccessibleWidget::text(t);
    }
};
} // namespace

QAccessibleInterface* MemoryAccessibleFactory(const QString&, QObject* object)
{
    // One line per widget of ours that a screen reader reads.
    if (auto* pane = qobject_cast<PicturePane*>(object))
        return new PicturePaneAccessible(pane);
    if (QAccessibleInterface* text = TextPaneAccessible(object))
        return text;
    // Null says the object is not ours.
    return nullptr;
}
