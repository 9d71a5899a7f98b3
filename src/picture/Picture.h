#pragma once

#include "picture/WmfPicture.h"

#include <QImage>

// The picture object that memories, clipboard, view and memory files share:
// empty, a bitmap or a metafile. A value: copies never change each other.
class Picture {
public:
    enum class Kind { Empty, Bitmap, Metafile };

    Picture() = default;
    static Picture fromImage(const QImage& image)
    {
        Picture p;
        if (!image.isNull()) {
            p.kind_ = Kind::Bitmap;
            p.image_ = image;
        }
        return p;
    }
    static Picture fromMetafile(const WmfPicture& wmf)
    {
        Picture p;
        if (!wmf.isNull()) {
            p.kind_ = Kind::Metafile;
            p.wmf_ = wmf;
        }
        return p;
    }

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isBitmap() const { return kind_ == Kind::Bitmap; }
    bool isMetafile() const { return kind_ == Kind::Metafile; }
    const QImage& image() const { return image_; }
    const WmfPicture& metafile() const { return wmf_; }

private:
    Kind kind_ = Kind::Empty;
    QImage image_;
    WmfPicture wmf_;
};
