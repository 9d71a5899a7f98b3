#pragma once

#include <QAccessibleWidget>
#include <array>

class ToolbarStrip;

// The strip for a screen reader: one push button per button on the strip, in its order.
// The buttons are drawn images, not widgets, so their interfaces are ours and live as long
// as the strip's.
class ToolbarStripAccessible : public QAccessibleWidget {
public:
    explicit ToolbarStripAccessible(ToolbarStrip* strip);
    ~ToolbarStripAccessible() override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    ToolbarStrip* strip() const;
    QAccessibleInterface* button(int item) const;

    mutable std::array<QAccessible::Id, 21> ids_{};
};

// The toolbar's part of the program's accessible factory.
QAccessibleInterface* ToolbarAccessibleFactory(const QString& key, QObject* object);
