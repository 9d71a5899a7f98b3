/*
 * Turns mouse events on the strip into calls on machine_, then shows the result. Each handler
 * finds the button concerned, passes the point in that button's own frame, and calls render(),
 * which copies machine_.look() into images_ and the name label. place() asks for a repaint only
 * where an image changed, and paintEvent() later draws images_ from first to last. While a mouse
 * button is down, grab_ keeps events with the target that was pressed. Layout and format changes
 * are also announced to screen readers, after render() has put the images in place.
 */
#include "toolbar/ToolbarStrip.h"

#include "core/AppState.h"
#include "core/Twips.h"
#include "toolbar/ToolbarArt.h"
#include "toolbar/ToolbarHost.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace {
// A mouse button other than left, right or middle becomes None.
ToolMouse toolMouse(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return ToolMouse::Left;
    case Qt::RightButton: return ToolMouse::Right;
    case Qt::MiddleButton: return ToolMouse::Middle;
    default: return ToolMouse::None;
    }
}

// A move has no single button, so the set held is reduced to one: left wins over right, and right
// over middle. Left and right held together give Left.
ToolMouse heldMouse(Qt::MouseButtons b)
{
    if (b & Qt::LeftButton)
        return ToolMouse::Left;
    if (b & Qt::RightButton)
        return ToolMouse::Right;
    if (b & Qt::MiddleButton)
        return ToolMouse::Middle;
    return ToolMouse::None;
}

QRect rectOf(int left, int top, int size) { return Twips::toPixels(left, top, size, size); }
} // namespace

ToolbarStrip::ToolbarStrip(AppState& state, ToolbarHost& host, QWidget* parent)
    : QWidget(parent), state_(state), host_(host), machine_(state, host)
{
    // Without tracking, Qt sends moves only while a mouse button is down, and hovering would never
    // reach the machine.
    setMouseTracking(true);
    setAutoFillBackground(true);

    const QPixmap raised = ToolbarArt::raisedFace();
    const QPixmap sunken = ToolbarArt::sunkenFace();
    // Drawing order: faces, then glyphs, overlays, and the name label (a widget) on top.
    images_.reserve(3 * kItemCount + 3);
    // These four loops must fill images_ in the order of ImageSet, because slot() computes an
    // index as set * kItemCount + i. With 21 items, glyph 2 is at 2 * 21 + 2 = 44 and the overlays
    // start at 63.
    for (int i = 0; i < kItemCount; ++i)
        images_.push_back(StripImage(this, raised));
    for (int i = 0; i < kItemCount; ++i)
        images_.push_back(StripImage(this, sunken));
    for (int i = 0; i < kItemCount; ++i)
        images_.push_back(StripImage(this, ToolbarArt::glyph(i)));
    for (int i = 0; i < 3; ++i)
        images_.push_back(StripImage(this, ToolbarArt::overlay(i)));

    label2_ = new QLabel(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label2_->setLineWidth(1);
    label2_->setAutoFillBackground(true);
    QPalette pal = label2_->palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 255));
    pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    label2_->setPalette(pal);
    // The label lets the mouse through to the strip, so hitTest() decides what a point on the
    // label means.
    label2_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label2_->hide();
    applyLabelFont();

    // The machine works in twips, so these callbacks answer in twips. They read the label's font
    // and the strip's width at the time of the call, so neither goes stale.
    machine_.measureNameLabel = [this](const QString& text) { return nameLabelWidth(text); };
    machine_.stripInnerWidth = [this] { return Twips::fromPixels(width()); };
    machine_.showNow = [this](int item) {
        render();
        // Painted now: the action that follows may block in a dialog before the next paint.
        repaint(Image1(item)->geometry());
    };
    render();
}

void ToolbarStrip::applyLabelFont()
{
    QFont f(QStringLiteral(u"ＭＳ ゴシック"));
    // pointSizeF() is -1 for a font sized in pixels; 9 points are used then.
    f.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : 9);
    f.setBold(true);
    label2_->setFont(f);
}

// Adds the frame on both sides and 2 spare pixels: text 40 pixels wide with a frame of 1 needs 44
// pixels, returned in twips.
double ToolbarStrip::nameLabelWidth(const QString& text) const
{
    const QFontMetrics fm(label2_->font());
    const int frame = label2_->frameWidth();
    return Twips::fromPixels(fm.horizontalAdvance(text) + 2 * frame + 2);
}

int ToolbarStrip::nameLabelHeight() const
{
    const QFontMetrics fm(label2_->font());
    return fm.height() + 2 * label2_->frameWidth();
}

void ToolbarStrip::LayoutToolbar()
{
    // render() comes before the announcement because buttonRect() reads the image rectangles that
    // render() sets; a reader that asks back must find the new places.
    machine_.LayoutToolbar(state_.toolbarOrder);
    render();
    announceChanges();
}

void ToolbarStrip::relayout()
{
    hide();
    LayoutToolbar();
    setVisible(state_.ToolbarSwitch);
}

void ToolbarStrip::showCurrentFormat(int todayForm)
{
    // Kept because two buttons change state, the one left and the one entered. On the first call
    // it is -1, which matches no button.
    const int before = shownFormat_;
    machine_.showCurrentFormat(todayForm);
    shownFormat_ = todayForm;
    render();
    if (before == todayForm)
        return;
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(this);
    if (!strip)
        return;
    // A format number is also the item number of its button, while child() takes a place on the
    // strip. With buttons 5, 0, 2 shown from left to right, format 0 is child 1. A format whose
    // button is not shown is passed over.
    const std::vector<int> shown = shownButtons();
    for (int format : {before, todayForm}) {
        const auto at = std::find(shown.begin(), shown.end(), format);
        if (at == shown.end())
            continue;
        if (QAccessibleInterface* button = strip->child(int(at - shown.begin()))) {
            // The event carries which states changed, not their new values, so checked is set for
            // both buttons.
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent ev(button, changed);
            QAccessible::updateAccessibility(&ev);
        }
    }
}

// A button counts as shown when its face stands at kFaceTop. Sorting by the left edge turns item
// order into the order seen on the strip.
std::vector<int> ToolbarStrip::shownButtons() const
{
    std::vector<int> shown;
    const ToolbarLook& look = machine_.look();
    for (int i = 0; i < kItemCount; ++i) {
        if (look.buttons[i].faceTop == kFaceTop)
            shown.push_back(i);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [&](int a, int b) { return look.buttons[a].faceLeft < look.buttons[b].faceLeft; });
    return shown;
}

QString ToolbarStrip::toolName(int item) const { return state_.ToolNames.at(size_t(item)); }
QString ToolbarStrip::toolHint(int item) const { return state_.ToolHints.at(size_t(item)); }

void ToolbarStrip::clickButton(int item, Qt::MouseButton button)
{
    // A real button held owns the strip until it goes up.
    if (grabbing_ || item < 0 || item >= kItemCount)
        return;
    const QPointF centre(kFaceSize / 2.0, kFaceSize / 2.0);
    // The machine gets the same sequence as from a real mouse: over the button, down, up.
    // Rendering after each step lets the strip follow every change of look.
    machine_.move(item, ToolMouse::None, centre);
    render();
    machine_.press(item, toolMouse(button), centre);
    render();
    machine_.release(item, toolMouse(button), centre);
    render();
}

// Keeps two texts for each shown button, the name at 2k and the hint at 2k + 1, so the button at
// place 3 has entries 6 and 7. The new lists are stored before any event goes out, and also when
// no accessible interface exists.
void ToolbarStrip::announceChanges()
{
    const std::vector<int> shown = shownButtons();
    std::vector<QString> texts;
    for (int i : shown) {
        texts.push_back(toolName(i));
        texts.push_back(toolHint(i));
    }
    const bool reordered = shown != announcedButtons_;
    const std::vector<QString> oldTexts = std::exchange(announcedTexts_, texts);
    announcedButtons_ = shown;
    // Past this return the buttons are the same as last time, so oldTexts and texts have equal
    // length and can be compared entry by entry.
    if (reordered) {
        QAccessibleEvent ev(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&ev);
        return;
    }
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(this);
    if (!strip)
        return;
    for (size_t k = 0; k < shown.size(); ++k) {
        QAccessibleInterface* button = strip->child(int(k));
        if (!button)
            continue;
        if (oldTexts[2 * k] != texts[2 * k]) {
            QAccessibleEvent ev(button, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&ev);
        }
        if (oldTexts[2 * k + 1] != texts[2 * k + 1]) {
            QAccessibleEvent ev(button, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&ev);
        }
    }
}

void ToolbarStrip::hideNameLabel()
{
    // The machine is told as well as the widget; otherwise the next render() could bring the label
    // back from the machine's look.
    machine_.hideNameLabel();
    label2_->hide();
}

// Can be called after any event, since place() does nothing for an image whose rectangle and
// visibility are unchanged.
void ToolbarStrip::render()
{
    const ToolbarLook& look = machine_.look();
    for (int i = 0; i < kItemCount; ++i) {
        const ButtonLook& b = look.buttons[i];
        // Both faces of a button share one rectangle, so switching between raised and pressed
        // moves nothing.
        const QRect face = rectOf(b.faceLeft, b.faceTop, kFaceSize);
        place(images_[slot(kRaised, i)], face, b.raisedVisible);
        place(images_[slot(kPressed, i)], face, b.pressedVisible);
        place(images_[slot(kGlyphs, i)], rectOf(b.glyphLeft, b.glyphTop, kGlyphSize), b.glyphVisible);
    }
    for (int k = 0; k < 3; ++k) {
        const OverlayLook& o = look.overlays[k];
        place(images_[slot(kOverlays, k)], rectOf(o.left, o.top, kOverlaySize), o.visible);
    }
    // The label's top is worked out in twips. At 15 twips to the pixel, a strip 60 pixels high and
    // a label 16 high give 900 - 240 - 30 = 630 twips, or 42 pixels.
    const NameLabelLook& label = look.nameLabel;
    if (label.visible) {
        label2_->setText(label.text);
        const int w = Twips::toPixels(nameLabelWidth(label.text));
        const int h = nameLabelHeight();
        // The label sits at the strip's foot: inner height - its height - 30.
        const int top = Twips::toPixels(Twips::fromPixels(height()) - Twips::fromPixels(h) - 30);
        label2_->setGeometry(Twips::toPixels(label.left), top, w, h);
        label2_->raise();
    }
    label2_->setVisible(label.visible);
}

// The old rectangle is updated before it is overwritten, or a moved image would leave its trace
// behind. An image hidden before and after changes its rectangle without any repaint.
void ToolbarStrip::place(StripImage& image, const QRect& rect, bool shown)
{
    if (image.rect_ == rect && image.shown_ == shown)
        return;
    if (image.shown_)
        update(image.rect_);
    image.rect_ = rect;
    image.shown_ = shown;
    if (shown)
        update(rect);
}

// The topmost thing wins: the name label, then the glyphs of all buttons, then their faces. A
// glyph lying over a neighbour's face therefore belongs to its own button. Overlays are not
// tested, so a point on one falls to the button beneath. While the strip is hidden, this finds
// only Background.
ToolbarStrip::Target ToolbarStrip::hitTest(QPoint pos) const
{
    if (label2_->isVisible() && label2_->geometry().contains(pos))
        return {Target::NameLabel, -1};
    for (int i = 0; i < kItemCount; ++i) {
        if (Image3(i)->isVisible() && Image3(i)->geometry().contains(pos))
            return {Target::Button, i};
    }
    for (int i = 0; i < kItemCount; ++i) {
        const bool onFace = (Image1(i)->isVisible() && Image1(i)->geometry().contains(pos))
                            || (Image2(i)->isVisible() && Image2(i)->geometry().contains(pos));
        if (onFace)
            return {Target::Button, i};
    }
    return {Target::Background, -1};
}

QPointF ToolbarStrip::faceFrame(int item, QPoint pos) const
{
    // The same point whichever of the button's images it lies on (a glyph's own frame plus
    // its offset from the face is the face's frame).
    const QPoint face = Image1(item)->pos();
    // May be negative or larger than the face when a grabbed button is dragged off. At 15 twips to
    // the pixel, a pointer 4 pixels right of the face's edge gives x = 60.
    return QPointF(Twips::fromPixels(pos.x() - face.x()), Twips::fromPixels(pos.y() - face.y()));
}

void ToolbarStrip::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // A press with no other mouse button down decides who gets everything until the last
    // one goes up, as the pointer is held by the button pressed.
    if (!grabbing_ || e->buttons() == e->button()) {
        // With left held, a press of right has both in buttons() and keeps the old target. A lone
        // press always starts afresh, even if the last release never arrived.
        grab_ = hitTest(pos);
        grabbing_ = true;
    }
    // A press on the background or label also grabs, so dragging from there onto a button does not
    // reach that button.
    if (grab_.kind == Target::Button)
        machine_.press(grab_.item, toolMouse(e->button()), faceFrame(grab_.item, pos));
    render();
}

void ToolbarStrip::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // With no mouse button down, a leftover grab is ignored and the pointer's real place counts.
    const Target t = (grabbing_ && e->buttons() != Qt::NoButton) ? grab_ : hitTest(pos);
    if (t.kind == Target::Button)
        machine_.move(t.item, heldMouse(e->buttons()), faceFrame(t.item, pos));
    else
        host_.ClearHint();
    render();
}

void ToolbarStrip::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const Target t = grabbing_ ? grab_ : hitTest(pos);
    // On a release, buttons() no longer holds the one let go, so NoButton means the last went up.
    // The target is taken before the grab ends, and the grab ends before the machine is called,
    // since an action may block there while other events come in.
    if (e->buttons() == Qt::NoButton)
        grabbing_ = false;
    if (t.kind == Target::Button)
        machine_.release(t.item, toolMouse(e->button()), faceFrame(t.item, pos));
    render();
}

void ToolbarStrip::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The label's top depends on the strip's height.
    render();
}

void ToolbarStrip::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        applyLabelFont();
        render();
    }
}

void ToolbarStrip::paintEvent(QPaintEvent* e)
{
    // An etched line along the foot parts the strip from the view below.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, height() - 2, width(), height() - 2);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, height() - 1, width(), height() - 1);
    for (const StripImage& image : images_) {
        // Skips images outside the area to be repainted. The etched line is drawn first, so an
        // image reaching the foot covers it.
        if (image.shown_ && e->rect().intersects(image.rect_))
            p.drawPixmap(image.rect_, image.pixmap_);
    }
}
