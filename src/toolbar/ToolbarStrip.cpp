#include "toolbar/ToolbarStrip.h"

#include "core/AppState.h"
#include "platform/Twips.h"
#include "toolbar/ToolbarArt.h"
#include "toolbar/ToolbarHost.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
QLabel* makeImage(QWidget* parent, const QPixmap& pixmap, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(pixmap);
    l->setScaledContents(true);
    // The strip takes every pointer event itself: hiding the face that was pressed must not
    // end the press, and the three images of a button act as one.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->hide();
    return l;
}

ToolMouse toolMouse(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return ToolMouse::Left;
    case Qt::RightButton: return ToolMouse::Right;
    case Qt::MiddleButton: return ToolMouse::Middle;
    default: return ToolMouse::None;
    }
}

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
    setMouseTracking(true);
    setAutoFillBackground(true);

    const QPixmap raised = ToolbarArt::raisedFace();
    const QPixmap sunken = ToolbarArt::sunkenFace();
    // Creation order is drawing order: faces, then glyphs, overlays and the name label on top.
    for (int i = 0; i < kItemCount; ++i)
        image1_[i] = makeImage(this, raised, QStringLiteral("Image1_%1").arg(i));
    for (int i = 0; i < kItemCount; ++i)
        image2_[i] = makeImage(this, sunken, QStringLiteral("Image2_%1").arg(i));
    for (int i = 0; i < kItemCount; ++i)
        image3_[i] = makeImage(this, ToolbarArt::glyph(i), QStringLiteral("Image3_%1").arg(i));
    for (int i = 0; i < 3; ++i)
        image4_[i] = makeImage(this, ToolbarArt::overlay(i), QStringLiteral("Image4_%1").arg(i));

    label2_ = new QLabel(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label2_->setLineWidth(1);
    label2_->setAutoFillBackground(true);
    QPalette pal = label2_->palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 255));
    pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    label2_->setPalette(pal);
    label2_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label2_->hide();
    applyLabelFont();

    machine_.measureNameLabel = [this](const QString& text) { return nameLabelWidth(text); };
    machine_.stripInnerWidth = [this] { return Twips::fromPixels(width()); };
    machine_.showNow = [this](int item) {
        render();
        // Painted now: the action that follows may block in a dialog before the next paint.
        repaint(image1_[item]->geometry());
    };
    render();
}

void ToolbarStrip::applyLabelFont()
{
    QFont f(QStringLiteral(u"ＭＳ ゴシック"));
    f.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : 9);
    f.setBold(true);
    label2_->setFont(f);
}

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
    machine_.LayoutToolbar(state_.toolbarOrder);
    render();
}

void ToolbarStrip::relayout()
{
    hide();
    LayoutToolbar();
    setVisible(state_.ToolbarSwitch);
}

void ToolbarStrip::showCurrentFormat(int todayForm)
{
    machine_.showCurrentFormat(todayForm);
    render();
}

void ToolbarStrip::hideNameLabel()
{
    machine_.hideNameLabel();
    label2_->hide();
}

void ToolbarStrip::render()
{
    const ToolbarLook& look = machine_.look();
    for (int i = 0; i < kItemCount; ++i) {
        const ButtonLook& b = look.buttons[i];
        const QRect face = rectOf(b.faceLeft, b.faceTop, kFaceSize);
        image1_[i]->setGeometry(face);
        image1_[i]->setVisible(b.raisedVisible);
        image2_[i]->setGeometry(face);
        image2_[i]->setVisible(b.pressedVisible);
        image3_[i]->setGeometry(rectOf(b.glyphLeft, b.glyphTop, kGlyphSize));
        image3_[i]->setVisible(b.glyphVisible);
    }
    for (int k = 0; k < 3; ++k) {
        const OverlayLook& o = look.overlays[k];
        image4_[k]->setGeometry(rectOf(o.left, o.top, kOverlaySize));
        image4_[k]->setVisible(o.visible);
    }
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

ToolbarStrip::Target ToolbarStrip::hitTest(QPoint pos) const
{
    if (label2_->isVisible() && label2_->geometry().contains(pos))
        return {Target::NameLabel, -1};
    for (int i = 0; i < kItemCount; ++i) {
        if (image3_[i]->isVisible() && image3_[i]->geometry().contains(pos))
            return {Target::Button, i};
    }
    for (int i = 0; i < kItemCount; ++i) {
        const bool onFace = (image1_[i]->isVisible() && image1_[i]->geometry().contains(pos))
                            || (image2_[i]->isVisible() && image2_[i]->geometry().contains(pos));
        if (onFace)
            return {Target::Button, i};
    }
    return {Target::Background, -1};
}

QPointF ToolbarStrip::faceFrame(int item, QPoint pos) const
{
    // The same point whichever of the button's images it lies on (a glyph's own frame plus
    // its offset from the face is the face's frame).
    const QPoint face = image1_[item]->pos();
    return QPointF(Twips::fromPixels(pos.x() - face.x()), Twips::fromPixels(pos.y() - face.y()));
}

void ToolbarStrip::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // A press with no other mouse button down decides who gets everything until the last
    // one goes up, as the pointer is held by the button pressed.
    if (!grabbing_ || e->buttons() == e->button()) {
        grab_ = hitTest(pos);
        grabbing_ = true;
    }
    if (grab_.kind == Target::Button)
        machine_.press(grab_.item, toolMouse(e->button()), faceFrame(grab_.item, pos));
    render();
}

void ToolbarStrip::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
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
    if (e->buttons() == Qt::NoButton)
        grabbing_ = false;
    if (t.kind == Target::Button)
        machine_.release(t.item, toolMouse(e->button()), faceFrame(t.item, pos));
    render();
}

void ToolbarStrip::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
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

void ToolbarStrip::paintEvent(QPaintEvent*)
{
    // An etched line along the foot parts the strip from the view below.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, height() - 2, width(), height() - 2);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, height() - 1, width(), height() - 1);
}
