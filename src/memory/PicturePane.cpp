#include "memory/PicturePane.h"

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
        pm.setDevicePixelRatio(1.0);
        setPixmap(pm);
        resize(picture_.image().size());
    } else {
        clear();
        resize(0, 0);
    }
}

void ImageBox::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT mouseMoved();
    QLabel::mouseMoveEvent(e);
}
