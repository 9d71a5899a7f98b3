// Reads, saves, reads again and draws any bytes as a metafile.
#include "picture/WmfPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(*argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const WmfPicture p = WmfPicture::fromBytes(bytes, &error);
    if (p.isNull()) {
        if (error.isEmpty())
            std::abort(); // a failure always says why
        return 0;
    }
    // What was accepted saves to bytes that load again as the same picture.
    const WmfPicture again = WmfPicture::fromBytes(p.bytes());
    if (again.isNull() || again.bytes() != p.bytes() || again.boundingBox() != p.boundingBox())
        std::abort();

    QImage img(128, 96, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        p.render(painter, QRectF(0, 0, 128, 96));
        p.render(painter, 96);
    }
    const QSizeF natural = p.naturalSize(96);
    if (natural.width() * natural.height() <= 256 * 256)
        (void)p.toImage(96);
    return 0;
}
