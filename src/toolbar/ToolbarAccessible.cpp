/*
 * Lets a screen reader read and operate the toolbar's drawn buttons as if they were widgets.
 * ToolbarAccessibleFactory wraps a ToolbarStrip, and the wrapper creates a small interface for a
 * button the first time it is asked for. Child indexes follow the strip's current list of shown
 * buttons, while interfaces are cached by item number, so a new order changes a button's index but
 * not its object. Names, places and states are read from the strip on each query, and actions go
 * back to it as mouse clicks.
 */
#include "toolbar/ToolbarAccessible.h"

#include "toolbar/ToolbarMachine.h"
#include "toolbar/ToolbarStrip.h"

#include <QPointer>
#include <QWindow>
#include <algorithm>

// The id array in the header has a literal size of 21 while button() checks against kItemCount, so
// a changed count must stop the build here until both agree.
static_assert(kItemCount == 21);

namespace {
bool isFormatButton(int i) { return i >= 0 && i <= 2; }
bool isMemoryButton(int i) { return i >= 3 && i <= 11; }

const QString kPasteAction = QStringLiteral("paste");
const QString kDeleteAction = QStringLiteral("delete");
const QString kClearClipboardAction = QStringLiteral("clearClipboard");

class ToolButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ToolButtonAccessible(ToolbarStrip* strip, int item) : strip_(strip), item_(item) {}

    int item() const { return item_; }
    // The QPointer turns null when the strip is destroyed, and the interface then reports itself
    // invalid.
    bool isValid() const override { return strip_; }
    // A drawn button has no QObject of its own, which is why button() registers the interface by
    // id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(strip_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::PushButton; }

    QString text(QAccessible::Text t) const override
    {
        if (!strip_)
            return {};
        switch (t) {
        case QAccessible::Name: return strip_->toolName(item_);
        case QAccessible::Description: return strip_->toolHint(item_);
        default: return {};
        }
    }

    QRect rect() const override
    {
        if (!strip_)
            return {};
        // buttonRect is in strip coordinates; only the corner needs mapping to the screen, the
        // size stays as it is.
        const QRect face = strip_->buttonRect(item_);
        return QRect(strip_->mapToGlobal(face.topLeft()), face.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!strip_ || !strip_->isVisible()) {
            s.invisible = true;
            return s;
        }
        if (isFormatButton(item_)) {
            s.checkable = true;
            // Items 0..2 double as format numbers: with shownFormat() at 1, item 1 reports checked
            // and items 0 and 2 report unchecked.
            s.checked = strip_->shownFormat() == item_;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // This list also decides what doAction accepts: item 3 offers press, paste and delete, item 0
    // press and clearClipboard, item 12 press alone.
    QStringList actionNames() const override
    {
        if (isMemoryButton(item_))
            return {pressAction(), kPasteAction, kDeleteAction};
        if (isFormatButton(item_))
            return {pressAction(), kClearClipboardAction};
        return {pressAction()};
    }

    QString localizedActionName(const QString& name) const override
    {
        if (name == pressAction()) {
            if (isMemoryButton(item_))
                return QStringLiteral(u"クリップボードへコピー");
            if (isFormatButton(item_))
                return QStringLiteral(u"この形式にする");
            return QStringLiteral(u"実行");
        }
        if (name == kPasteAction)
            return QStringLiteral(u"貼り付け");
        if (name == kDeleteAction)
            return QStringLiteral(u"削除");
        if (name == kClearClipboardAction)
            return QStringLiteral(u"この形式のクリップボードを消去");
        return {};
    }

    QString localizedActionDescription(const QString& name) const override
    {
        return localizedActionName(name);
    }

    void doAction(const QString& name) override
    {
        if (!strip_ || !actionNames().contains(name))
            return;
        // Each action is the click it stands for: left, right (paste, clear) or middle.
        Qt::MouseButton button = Qt::LeftButton;
        if (name == kPasteAction || name == kClearClipboardAction)
            button = Qt::RightButton;
        else if (name == kDeleteAction)
            button = Qt::MiddleButton;
        strip_->clickButton(item_, button);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ToolbarStrip> strip_;
    int item_;
};
} // namespace

ToolbarStripAccessible::ToolbarStripAccessible(ToolbarStrip* strip)
    : QAccessibleWidget(strip, QAccessible::ToolBar, QStringLiteral(u"ツールバー"))
{
}

// Registered interfaces belong to Qt's accessibility cache, so they are removed by id and not
// deleted directly. An id of 0 marks a button that was never asked for.
ToolbarStripAccessible::~ToolbarStripAccessible()
{
    for (QAccessible::Id id : ids_) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

ToolbarStrip* ToolbarStripAccessible::strip() const { return static_cast<ToolbarStrip*>(widget()); }

QString ToolbarStripAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return QStringLiteral(u"ツールバー");
    return QAccessibleWidget::text(t);
}

QAccessibleInterface* ToolbarStripAccessible::button(int item) const
{
    if (item < 0 || item >= kItemCount)
        return nullptr;
    // The reference writes the new id back into the array, so the next call for this item returns
    // the same interface instead of registering a second one.
    QAccessible::Id& id = ids_[size_t(item)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new ToolButtonAccessible(strip(), item));
    return QAccessible::accessibleInterface(id);
}

int ToolbarStripAccessible::childCount() const { return int(strip()->shownButtons().size()); }

QAccessibleInterface* ToolbarStripAccessible::child(int index) const
{
    const std::vector<int> shown = strip()->shownButtons();
    if (index < 0 || index >= int(shown.size()))
        return nullptr;
    // With shown buttons 12, 3, 0, child(1) is the interface of item 3, and indexOfChild on that
    // interface gives 1 again.
    return button(shown[size_t(index)]);
}

int ToolbarStripAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The cast turns away null and interfaces of other classes; a button of ours that is no longer
    // shown also gives -1, from the search below.
    const auto* b = dynamic_cast<const ToolButtonAccessible*>(child);
    if (!b)
        return -1;
    const std::vector<int> shown = strip()->shownButtons();
    const auto at = std::find(shown.begin(), shown.end(), b->item());
    return at == shown.end() ? -1 : int(at - shown.begin());
}

QAccessibleInterface* ToolbarStripAccessible::childAt(int x, int y) const
{
    // Qt asks in screen coordinates, but the button rectangles are local to the strip. A point
    // inside no shown button gives null.
    const QPoint local = strip()->mapFromGlobal(QPoint(x, y));
    for (int item : strip()->shownButtons()) {
        if (strip()->buttonRect(item).contains(local))
            return button(item);
    }
    return nullptr;
}

QAccessibleInterface* ToolbarAccessibleFactory(const QString&, QObject* object)
{
    if (auto* strip = qobject_cast<ToolbarStrip*>(object))
        return new ToolbarStripAccessible(strip);
    return nullptr;
}
