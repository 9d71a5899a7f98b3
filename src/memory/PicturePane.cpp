/*
 * Paints metafiles, shows bitmaps and tells screen readers which of them is seen. The pane draws
 * the metafile itself, while ImageBox is a label for the bitmap; each takes a picture of another
 * kind as an empty one. The accessible name depends on both and on what covers the pane, so a new
 * picture or a child shown, hidden or removed leads to announceName, which sends an event only if
 * the name differs from the last one sent.
 */
#include "memory/PicturePane.h"

#include <QAccessible>
#include <QChildEvent>
#include <QPainter>
#include <QPixmap>

namespace {
// Natural sizes are in device-independent pixels: 15 twips to a pixel at 96 dpi.
constexpr qreal kDpi = 96.0;
} // namespace

PicturePane::PicturePane(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
}

void PicturePane::setPicture(const Picture& picture)
{
    picture_ = picture.isMetafile() ? picture : Picture();
    update();
    announceName();
}

QString PicturePane::shownName() const
{
    const auto sized = [](const QString& kind, QSize size) {
        return QStringLiteral(u"%1 %2×%3").arg(kind).arg(size.width()).arg(size.height());
    };
    // The children cover the metafile: a shown bitmap says what is seen, a shown text pane
    // (the memory holds text) leaves nothing to name.
    bool covered = false;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden is the child's own state, so a shown child counts even before the window is
        // visible.
        if (child->isHidden())
            continue;
        if (auto* box = qobject_cast<ImageBox*>(child)) {
            if (box->picture().isBitmap())
                return sized(QStringLiteral(u"ビットマップ"), box->picture().image().size());
        } else {
            covered = true;
        }
    }
    if (covered || !picture_.isMetafile())
        return {};
    return sized(QStringLiteral(u"メタファイル"), picture_.metafile().naturalSize(kDpi).toSize());
}

void PicturePane::announceName()
{
    const QString name = shownName();
    if (name == announcedName_)
        return;
    announcedName_ = name;
    QAccessibleEvent ev(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&ev);
}

bool PicturePane::event(QEvent* e)
{
    // What covers the pane changes the name: follow the children being shown and hidden.
    if (e->type() == QEvent::ChildAdded) {
        // A child's show and hide events go to the child, not to the pane; the filter lets
        // eventFilter see them.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
            w->installEventFilter(this);
    } else if (e->type() == QEvent::ChildRemoved) {
        announceName();
    }
    return QWidget::event(e);
}

bool PicturePane::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
        announceName();
    return QWidget::eventFilter(watched, e);
}

void PicturePane::paintEvent(QPaintEvent*)
{
    if (!picture_.isMetafile())
        return;
    QPainter p(this);
    p.setClipRect(rect());
    picture_.metafile().render(p, kDpi);
}

void PicturePane::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT mouseMoved();
    QWidget::mouseMoveEvent(e);
}

ImageBox::ImageBox(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
}

void ImageBox::setPicture(const Picture& picture)
{
    picture_ = picture.isBitmap() ? picture : Picture();
    if (picture_.isBitmap()) {
        QPixmap pm = QPixmap::fromImage(picture_.image());
        // One image pixel takes one device-independent pixel, matching the resize below. At a
        // ratio of 2 a 640×480 image would fill only 320×240 of its box.
        pm.setDevicePixelRatio(1.0);
        setPixmap(pm);
        resize(picture_.image().size());
    } else {
        clear();
        // An empty box has no area, so it covers nothing of the metafile.
        resize(0, 0);
    }
    // A new bitmap in a box already shown causes no show event, so the pane is told directly.
    if (auto* pane = qobject_cast<PicturePane*>(parentWidget()))
        pane->announceName();
}

void ImageBox::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT mouseMoved();
    QLabel::mouseMoveEvent(e);
}
