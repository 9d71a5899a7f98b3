/*
 * Gives a label the keyboard and screen-reader side of a button. Space, Enter and the accessible
 * press action all end in press(), which asks enabled_ and visibility before it runs press_. The
 * accessible object derives its disabled state and its action list from the same enabled_, through
 * acts().
 */
#include "sound/PictureButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {
// QAccessibleWidget is already the action interface: only the actions differ.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureButton* picture) : QAccessibleWidget(picture, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (!picture()->acts())
            s.disabled = true;
        return s;
    }
    QStringList actionNames() const override
    {
        return picture()->acts() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            picture()->press();
    }
    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        return actionName == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

private:
    // The cast holds because the constructor accepts nothing but a PictureButton.
    PictureButton* picture() const { return static_cast<PictureButton*>(widget()); }
};

// Returning null leaves an object of another class to Qt's other factories.
QAccessibleInterface* pictureButtonFactory(const QString&, QObject* object)
{
    if (auto* picture = qobject_cast<PictureButton*>(object))
        return new PictureButtonAccessible(picture);
    return nullptr;
}
} // namespace

PictureButton::PictureButton(QWidget* parent, std::function<void()> press, std::function<bool()> enabled)
    : QLabel(parent), press_(std::move(press)), enabled_(std::move(enabled))
{
    // A static initialiser runs once, so the first button installs the factory and later ones do
    // not add it again.
    static const bool installed = (QAccessible::installFactory(pictureButtonFactory), true);
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::press()
{
    // A screen reader may ask for an action it read before the picture turned grey or hid.
    if (enabled_() && isVisible())
        press_();
}

void PictureButton::keyPressEvent(QKeyEvent* e)
{
    // Enter on the number pad carries KeypadModifier, so that one is masked out; with Ctrl, Shift
    // or Alt the key goes to QLabel.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        press();
        // Accepted even if press() did nothing: an ignored Enter would travel up to the dialog and
        // could press its default button.
        e->accept();
        return;
    }
    QLabel::keyPressEvent(e);
}

void PictureButton::paintEvent(QPaintEvent* e)
{
    QLabel::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}
