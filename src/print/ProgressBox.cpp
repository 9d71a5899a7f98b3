/*
 * Presents a painted progress box to screen readers as one progress bar with a value from 0 to
 * 100. The first box built registers a factory with Qt, which makes the accessible object when one
 * is wanted. That object stores nothing and reads the percent from the widget, while setPercent
 * announces changes.
 */
#include "print/ProgressBox.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace {
class ProgressBoxAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBoxAccessible(ProgressBox* box) : QAccessibleWidget(box, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The value interface is a second base class at its own address, so the cast must adjust
        // the pointer before it becomes void*.
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(box()->percent()) + QLatin1Char('%');
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return box()->percent(); }
    void setCurrentValue(const QVariant&) override {} // read only: the print run moves it
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    ProgressBox* box() const { return static_cast<ProgressBox*>(widget()); }
};

QAccessibleInterface* progressBoxFactory(const QString&, QObject* object)
{
    // Qt offers the factory other objects too; null leaves those to other factories.
    if (auto* box = qobject_cast<ProgressBox*>(object))
        return new ProgressBoxAccessible(box);
    return nullptr;
}
} // namespace

ProgressBox::ProgressBox(QWidget* parent) : QWidget(parent)
{
    // A function-local static, so the factory is installed once however many boxes are made.
    static const bool installed = (QAccessible::installFactory(progressBoxFactory), true);
    (void)installed;
    setAccessibleName(QStringLiteral(u"印刷の進み具合"));
}

void ProgressBox::setPercent(int percent)
{
    // Clamped before comparing: 120 on a box already at 100 is no change and announces nothing.
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_)
        return;
    // Stored before the event goes out, so a reader that asks back gets the new value.
    percent_ = percent;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent e(this, percent_);
        QAccessible::updateAccessibility(&e);
    }
}
