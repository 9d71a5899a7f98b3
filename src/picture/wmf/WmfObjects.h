#pragma once

#include "picture/wmf/WmfDib.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <variant>

// The graphics objects a metafile creates into its object table, as read from the records.
struct WmfPen {
    quint16 style = 0;
    qint16 width = 0; // logical units; 0 is one device pixel
    quint32 color = 0; // COLORREF
};

struct WmfBrush {
    quint16 style = 0;
    quint32 color = 0;
    quint16 hatch = 0;
    // Pattern brushes: the bitmap, decoded on first use.
    std::optional<WmfDibInfo> dib;
    QList<QRgb> dibPalette; // the palette when the brush was made (palette-index bitmaps)
    QImage monoPattern;     // the old 1-bit pattern form: set bits are background
    mutable std::optional<QImage> decoded;
};

struct WmfFont {
    qint16 height = 0;
    qint16 width = 0;
    qint16 escapement = 0; // tenths of a degree, counter-clockwise
    qint16 weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 0;
    quint8 pitchAndFamily = 0;
    QByteArray face;
};

struct WmfPalette {
    QList<QRgb> entries;
};

struct WmfRegion {
    QList<QRect> rects; // logical, right and bottom exclusive
    // The region in device coordinates for the last mapping it was used with.
    struct Mapped {
        double key[4];
        QRegion region;
    };
    mutable std::optional<Mapped> mapped;
};

// Objects we keep a slot for but never draw with (old bitmap creates).
struct WmfOtherObject {};

using WmfObject = std::variant<WmfPen, WmfBrush, WmfFont, WmfPalette, WmfRegion, WmfOtherObject>;
using WmfObjectPtr = std::shared_ptr<const WmfObject>;
