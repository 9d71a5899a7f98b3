/*
 * Plays the records of a metafile through one class, Run, in two kinds of pass. validate runs it
 * without a painter: parameters are checked, objects are built and the logical bounds of the
 * drawing are collected. play runs it with a painter and draws as well. Run::record dispatches on
 * the record's function and changes three things: the current state, which SaveDC copies to a
 * stack, the object table, and the painter. Parameter checks and running totals come before the
 * tests for a painter, so that both passes accept the same files.
 */
#include "picture/wmf/WmfPlayer.h"

#include "picture/wmf/WmfDib.h"
#include "picture/wmf/WmfObjects.h"
#include "picture/wmf/WmfRecords.h"
#include "picture/wmf/WmfText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <set>
#include <vector>

using namespace Wmf;

namespace {
// Limits that keep a hostile file from costing more than a picture can be worth.
constexpr int kMaxSavedStates = 4096;
// For one region, checked by readRegion while the region is being built.
constexpr int kMaxRegionRects = 16384;
constexpr int kMaxClipRects = 1024;     // beyond this ExcludeClipRect is refused
constexpr int kMaxPaletteEntries = 1024;   // entries kept of a logical palette
constexpr qint64 kMaxRegionUses = qint64(1) << 20; // rectangles of all region uses together
// Four bitmaps of the largest size WmfDib allows, 1 << 24 pixels.
constexpr qint64 kMaxBitmapPixelsPerFile = qint64(1) << 26;
constexpr double kMaxCoordinate = 1e9;  // device coordinates stay well inside int
// Limit for viewport origins and extents that offset and scale records may reach; results beyond
// it are ignored.
constexpr double kMaxExtent = 1073741824.0;
constexpr double kMaxFontPixels = 16384;
constexpr double kMaxPenPixels = 32767; // the widest pen Qt takes

// Red is in the lowest byte: 0x0000FF is pure red. The top byte is ignored here; color() looks at
// it first.
QRgb colorRefRgb(quint32 c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Units per inch of the fixed mapping modes (MM_TEXT is one device pixel).
int unitsPerInchOfMode(int mode)
{
    switch (mode) {
    case MmLoMetric: return 254;
    case MmHiMetric: return 2540;
    case MmLoEnglish: return 100;
    case MmHiEnglish: return 1000;
    case MmTwips: return 1440;
    // Zero tells setFixedMapping that the mode has no fixed scale, so it leaves the mapping alone.
    default: return 0;
    }
}

// Just these two modes take their extents from records; in the others the extent records are
// ignored.
bool isScalable(int mode) { return mode == MmIsotropic || mode == MmAnisotropic; }

QImage hatchImage(quint16 hatch, QRgb color, std::optional<QRgb> background)
{
    // One 8 by 8 tile, repeated by the brush. Without a background the gaps stay transparent, and
    // a hatch number above 5 gives a tile of background alone.
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(background ? *background : qRgba(0, 0, 0, 0));
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
            case 0: on = y == 7; break;                       // horizontal
            case 1: on = x == 7; break;                       // vertical
            case 2: on = x == y; break;                       // forward diagonal
            case 3: on = x + y == 7; break;                   // backward diagonal
            case 4: on = x == 7 || y == 7; break;             // cross
            case 5: on = x == y || x + y == 7; break;         // diagonal cross
            default: on = false;
            }
            if (on)
                line[x] = color;
        }
    }
    return img;
}

// Raster operations of binary ROP2 codes; QPainter's raster ops work on the colour channels.
std::optional<QPainter::CompositionMode> rop2Mode(int rop2)
{
    // Four codes have no entry. R2CopyPen is plain drawing, R2Black and R2White are handled by
    // ropColor, and R2Nop is stopped by drawing().
    switch (rop2) {
    case R2NotMergePen: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2MaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case R2NotCopyPen: return QPainter::RasterOp_NotSource;
    case R2MaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case R2Not: return QPainter::RasterOp_NotDestination;
    case R2XorPen: return QPainter::RasterOp_SourceXorDestination;
    case R2NotMaskPen: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2MaskPen: return QPainter::RasterOp_SourceAndDestination;
    case R2NotXorPen: return QPainter::RasterOp_NotSourceXorDestination;
    case R2MergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case R2MergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case R2MergePen: return QPainter::RasterOp_SourceOrDestination;
    default: return std::nullopt;
    }
}

// Ternary raster operations (the index byte of the ROP code) on source and destination.
std::optional<QPainter::CompositionMode> sourceRopMode(int index)
{
    // The index is the truth table of the operation, with 0xCC standing for the source and 0xAA
    // for the destination. SRCAND is therefore 0xCC & 0xAA = 0x88, and SRCERASE is 0xCC & ~0xAA =
    // 0x44.
    switch (index) {
    case 0xCC: return QPainter::CompositionMode_SourceOver; // SRCCOPY
    case 0xEE: return QPainter::RasterOp_SourceOrDestination; // SRCPAINT
    case 0x88: return QPainter::RasterOp_SourceAndDestination; // SRCAND
    case 0x66: return QPainter::RasterOp_SourceXorDestination; // SRCINVERT
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination; // SRCERASE
    case 0x33: return QPainter::RasterOp_NotSource; // NOTSRCCOPY
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination; // NOTSRCERASE
    case 0xBB: return QPainter::RasterOp_NotSourceOrDestination; // MERGEPAINT
    case 0x99: return QPainter::RasterOp_NotSourceXorDestination;
    case 0x22: return QPainter::RasterOp_NotSourceAndDestination;
    case 0xDD: return QPainter::RasterOp_SourceOrNotDestination;
    case 0x77: return QPainter::RasterOp_NotSourceOrNotDestination;
    default: return std::nullopt;
    }
}

// Pattern and destination only.
std::optional<QPainter::CompositionMode> patternRopMode(int index)
{
    // Here 0xF0 stands for the pattern, so PATINVERT is 0xF0 ^ 0xAA = 0x5A. A code found in
    // neither table gives nothing, and the caller decides what to do with it.
    switch (index) {
    case 0xF0: return QPainter::CompositionMode_SourceOver; // PATCOPY
    case 0x5A: return QPainter::RasterOp_SourceXorDestination; // PATINVERT
    case 0x0F: return QPainter::RasterOp_NotSource;
    case 0xA0: return QPainter::RasterOp_SourceAndDestination;
    case 0xFA: return QPainter::RasterOp_SourceOrDestination;
    case 0x50: return QPainter::RasterOp_SourceAndNotDestination;
    case 0x05: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xAF: return QPainter::RasterOp_NotSourceOrDestination;
    case 0x0A: return QPainter::RasterOp_NotSourceAndDestination;
    case 0xF5: return QPainter::RasterOp_SourceOrNotDestination;
    case 0xA5: return QPainter::RasterOp_NotSourceXorDestination;
    case 0x5F: return QPainter::RasterOp_NotSourceOrNotDestination;
    default: return std::nullopt;
    }
}

// Union of many rectangles in balanced pairs, so building a region stays n log n.
QRegion unite(const std::vector<QRect>& rects, size_t from, size_t to)
{
    if (to - from == 0)
        return {};
    if (to - from == 1)
        return QRegion(rects[from]);
    // Four rectangles are joined as (0, 1) and (2, 3), then the two halves. Adding them one at a
    // time would walk the growing region again for each rectangle.
    const size_t mid = from + (to - from) / 2;
    return unite(rects, from, mid).united(unite(rects, mid, to));
}
} // namespace

// Everything SaveDC saves and RestoreDC brings back, copied as a whole. A new setting that should
// survive a save belongs here; the object table and the running totals stay outside, as restoring
// does not undo them.
struct DcState {
    int mapMode = MmAnisotropic;
    // The window extents are divisors in the scale, so the records that change them refuse zero.
    // They are wide integers to let offset and scale records be computed before the range check.
    qint64 winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    // Fractional, because the starting extent is the picture's size in pixels at the requested
    // resolution.
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
    // Shared ownership keeps a selected object usable after DeleteObject has emptied its slot,
    // including in saved states.
    std::shared_ptr<const WmfObject> pen, brush, font, palette;
    // Where the palette was selected from, so editPalette can replace it in the table as well.
    int paletteSlot = -1;
    quint32 textColor = 0x000000, bkColor = 0xFFFFFF;
    int bkMode = Opaque;
    quint16 textAlign = 0;
    int polyFill = Alternate;
    int rop2 = R2CopyPen;
    int charExtra = 0;
    qint64 curX = 0, curY = 0; // current position, logical
    std::optional<QRegion> clip; // device coordinates; none means the whole frame
};

// One pass over the records. A null painter means validating. The bytes and headers are held by
// reference and must outlive the object. The painter is saved on construction and restored on
// destruction, also when a record throws.
class WmfPlayer::Run {
public:
    Run(const QByteArray& bytes, const WmfHeaders& h, QPainter* painter, const QRectF& target, qreal dpi)
        : bytes_(bytes), headers_(h), p_(painter), dpi_(dpi)
    {
        // Widened before subtracting, so the box size cannot overflow. A box 1440 units wide at
        // 1440 per inch and 96 dpi gives refW_ = 96, and the starting scale is 96 / 1440, or one
        // pixel for 15 units.
        const double bw = double(h.right) - h.left;
        const double bh = double(h.bottom) - h.top;
        refW_ = bw * dpi / h.unitsPerInch;
        refH_ = bh * dpi / h.unitsPerInch;
        st_.winOrgX = h.left;
        st_.winOrgY = h.top;
        st_.winExtX = qint64(bw);
        st_.winExtY = qint64(bh);
        st_.vpExtX = refW_;
        st_.vpExtY = refH_;
        // Capped before the conversion, since a double too large for int has no defined result.
        frame_ = QRect(0, 0, int(std::min(std::ceil(refW_), kMaxCoordinate)),
                       int(std::min(std::ceil(refH_), kMaxCoordinate)));
        if (p_) {
            p_->save();
            QTransform toTarget;
            toTarget.translate(target.left(), target.top());
            if (refW_ > 0 && refH_ > 0)
                toTarget.scale(target.width() / refW_, target.height() / refH_);
            // Combined with the transform the caller already set. Records are drawn in a frame of
            // refW_ by refH_ pixels, and this stretches that frame onto the target.
            p_->setTransform(toTarget, true);
            p_->setClipRect(QRectF(0, 0, refW_, refH_), Qt::IntersectClip);
            // Taken after the transform and the clip are in place, so it is in frame coordinates
            // and includes the caller's own clip. applyClip needs it because setClipRegion
            // replaces the clip.
            baseClip_ = p_->clipRegion();
            p_->setRenderHint(QPainter::Antialiasing, false);
            p_->setRenderHint(QPainter::SmoothPixmapTransform, false);
            p_->setRenderHint(QPainter::TextAntialiasing, true);
        }
    }
    ~Run()
    {
        if (p_)
            p_->restore();
    }

    void run()
    {
        WmfRecordIterator it(bytes_, headers_.recordsOffset);
        WmfRecord rec;
        // Records after EndOfFile are not looked at. A failing record throws out of this loop and
        // ends the pass.
        while (it.next(rec)) {
            if (rec.function == EndOfFile)
                break;
            record(rec);
        }
    }

    // Filled by note() while validating; a drawing pass leaves it as it began.
    WmfScan scan;

private:
    // ---- object table ----
    int allocSlot(const WmfParams& prm)
    {
        // The lowest free slot goes first, because later records name objects by the slot they
        // expect. With 0, 1 and 2 in use and 1 deleted, the next create must get 1. The table
        // grows by one when no slot is free, up to the count in the header.
        int slot;
        if (!free_.empty()) {
            slot = *free_.begin();
            free_.erase(free_.begin());
        } else if (int(table_.size()) < headers_.objectCount) {
            slot = int(table_.size());
            table_.emplace_back();
        } else {
            prm.fail(WmfError::ObjectTableFull);
        }
        return slot;
    }
    void create(const WmfParams& prm, WmfObject&& object)
    {
        // Every kind of create must come through here, even for an object that is not drawn.
        // Skipping one would shift the slots of those that follow and make later selects pick the
        // wrong object.
        const int slot = allocSlot(prm);
        table_[slot] = std::make_shared<const WmfObject>(std::move(object));
    }
    // The object at an index: the index must lie in the table; an empty slot gives null.
    const WmfObjectPtr& objectAt(const WmfParams& prm, quint16 index)
    {
        static const WmfObjectPtr none;
        // Checked against the header's count, not the present length of the table. An index inside
        // the count but not yet created is an empty slot, not an error. The reference returned may
        // point into the table, so it should not be kept across a create.
        if (index >= headers_.objectCount)
            prm.fail(WmfError::ObjectIndex);
        return index < table_.size() ? table_[index] : none;
    }
    // Null for an empty slot and also for an object of another kind, so callers need a single
    // test.
    template <class T>
    const T* objectOf(const WmfParams& prm, quint16 index)
    {
        const WmfObjectPtr& o = objectAt(prm, index);
        return o ? std::get_if<T>(o.get()) : nullptr;
    }

    // ---- mapping ----
    double scaleX() const
    {
        // In isotropic mode both axes take the smaller of the two magnitudes and keep their own
        // direction. With 0.5 across and -0.25 down, this returns 0.25 and scaleY returns -0.25.
        double sx = st_.vpExtX / double(st_.winExtX);
        if (st_.mapMode == MmIsotropic) {
            const double sy = st_.vpExtY / double(st_.winExtY);
            sx = std::copysign(std::min(std::fabs(sx), std::fabs(sy)), sx);
        }
        return sx;
    }
    double scaleY() const
    {
        double sy = st_.vpExtY / double(st_.winExtY);
        if (st_.mapMode == MmIsotropic) {
            const double sx = st_.vpExtX / double(st_.winExtX);
            sy = std::copysign(std::min(std::fabs(sx), std::fabs(sy)), sy);
        }
        return sy;
    }
    static double clampCoord(double v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }
    // Logical to device, rounded to whole device pixels as the platform does.
    QPointF map(double x, double y) const
    {
        // Subtract the window origin, scale, add the viewport origin, round. At 15 units to the
        // pixel with both origins at 0, x = 720 lands on 48. The clamp keeps later conversions to
        // int in range.
        return QPointF(clampCoord(std::round((x - st_.winOrgX) * scaleX() + st_.vpOrgX)),
                       clampCoord(std::round((y - st_.winOrgY) * scaleY() + st_.vpOrgY)));
    }
    QRectF mapRect(double l, double t, double r, double b) const
    {
        // A mapping that flips an axis swaps the corners; normalizing makes the size positive
        // again. Blits that must mirror build their rectangle from map() instead.
        return QRectF(map(l, t), map(r, b)).normalized();
    }
    QRect mapRectInt(double l, double t, double r, double b) const
    {
        // The corners are already whole numbers, so the casts drop nothing. A width can reach 2e9,
        // which still fits an int.
        const QRectF f = mapRect(l, t, r, b);
        return QRect(int(f.left()), int(f.top()), int(f.width()), int(f.height()));
    }
    void setFixedMapping(int mode)
    {
        // One inch is upi logical units and dpi_ pixels, with y growing upwards: in MM_LOMETRIC at
        // 96 dpi, y = 254 lies 96 pixels above the origin. The window and viewport origins are
        // left as they are.
        if (mode == MmText) {
            st_.winExtX = st_.winExtY = 1;
            st_.vpExtX = st_.vpExtY = 1;
        } else if (const int upi = unitsPerInchOfMode(mode)) {
            st_.winExtX = st_.winExtY = upi;
            st_.vpExtX = dpi_;
            st_.vpExtY = -dpi_;
        }
    }

    // ---- the bounds a bare metafile is given ----
    void note(double x, double y)
    {
        // Takes logical coordinates as the records give them, before any mapping. The drawing pass
        // has no use for the bounds.
        if (p_)
            return;
        const int ix = int(std::clamp(x, -1e9, 1e9)), iy = int(std::clamp(y, -1e9, 1e9));
        // The first point also freezes the mapping in force at that moment. Window records that
        // come later do not change what the scan reports, and a map mode of 0 means none had been
        // set.
        if (!scan.drawn) {
            scan.drawn = true;
            scan.mapMode = mapModeSet_ ? st_.mapMode : 0;
            if (windowOrgSet_)
                scan.windowOrg = QPoint(int(st_.winOrgX), int(st_.winOrgY));
            if (windowExtSet_)
                scan.windowExt = QPoint(int(st_.winExtX), int(st_.winExtY));
            scan.minX = scan.maxX = ix;
            scan.minY = scan.maxY = iy;
            return;
        }
        scan.minX = std::min(scan.minX, ix);
        scan.maxX = std::max(scan.maxX, ix);
        scan.minY = std::min(scan.minY, iy);
        scan.maxY = std::max(scan.maxY, iy);
    }

    // ---- colours, pens and brushes ----
    QRgb color(quint32 ref) const
    {
        // A top byte of 1 marks an index into the selected palette, held in the low 16 bits:
        // 0x01000003 is entry 3. Without a palette, or past its end, the colour is black.
        if ((ref >> 24) == 0x01) {
            const auto* pal = st_.palette ? std::get_if<WmfPalette>(st_.palette.get()) : nullptr;
            const quint16 index = ref & 0xFFFF;
            return pal && index < pal->entries.size() ? pal->entries[index] : qRgb(0, 0, 0);
        }
        return colorRefRgb(ref);
    }
    QList<QRgb> paletteEntries() const
    {
        const auto* pal = st_.palette ? std::get_if<WmfPalette>(st_.palette.get()) : nullptr;
        return pal ? pal->entries : QList<QRgb>();
    }
    // Black and white ROP2 codes replace the colour; the rest become composition modes.
    std::optional<QRgb> ropColor() const
    {
        if (st_.rop2 == R2Black)
            return qRgb(0, 0, 0);
        if (st_.rop2 == R2White)
            return qRgb(255, 255, 255);
        return std::nullopt;
    }
    void applyRop2()
    {
        // Leaves the painter in the chosen mode. Callers go back through plainComposition when
        // done, because the next record may draw without setting a mode.
        const auto mode = rop2Mode(st_.rop2);
        p_->setCompositionMode(mode ? *mode : QPainter::CompositionMode_SourceOver);
    }
    void plainComposition() { p_->setCompositionMode(QPainter::CompositionMode_SourceOver); }

    const WmfPen& currentPen() const
    {
        // Stands in when no pen has been selected. It is static because a reference to it is
        // returned; the white brush below works the same way.
        static const WmfPen black{PsSolid, 0, 0};
        const auto* pen = st_.pen ? std::get_if<WmfPen>(st_.pen.get()) : nullptr;
        return pen ? *pen : black;
    }
    const WmfBrush& currentBrush() const
    {
        static const WmfBrush white{BsSolid, 0xFFFFFF, 0, {}, {}, {}, {}};
        const auto* brush = st_.brush ? std::get_if<WmfBrush>(st_.brush.get()) : nullptr;
        return brush ? *brush : white;
    }
    double penDeviceWidth() const
    {
        const WmfPen& pen = currentPen();
        // The horizontal scale decides for both directions, so a pen has one width even under an
        // uneven mapping.
        return std::min(std::fabs(pen.width * scaleX()), kMaxPenPixels);
    }
    // The pen; styled lines wider than a pixel are drawn solid, as the platform does.
    QPen makePen() const
    {
        const WmfPen& pen = currentPen();
        const int style = pen.style & PsStyleMask;
        // Comes first, so a null pen stays invisible even under a black or white ROP2 code.
        if (style == PsNull)
            return Qt::NoPen;
        const QRgb rgb = ropColor().value_or(color(pen.color));
        const double w = penDeviceWidth();
        QPen q{QColor(rgb)};
        // Up to one pixel the pen is cosmetic: it stays one pixel wide however much the frame is
        // stretched onto the target. A wider pen scales with the picture.
        if (w <= 1.0) {
            q.setWidth(0);
            q.setCosmetic(true);
        } else {
            q.setWidthF(w);
        }
        switch (pen.style & PsEndCapMask) {
        case PsEndCapSquare: q.setCapStyle(Qt::SquareCap); break;
        case PsEndCapFlat: q.setCapStyle(Qt::FlatCap); break;
        default: q.setCapStyle(Qt::RoundCap);
        }
        switch (pen.style & PsJoinMask) {
        case PsJoinBevel: q.setJoinStyle(Qt::BevelJoin); break;
        case PsJoinMiter: q.setJoinStyle(Qt::MiterJoin); q.setMiterLimit(10); break;
        default: q.setJoinStyle(Qt::RoundJoin);
        }
        // The patterns are listed in the order of the style codes from PsDash on, so the
        // difference is the index. This condition must agree with penIsStyled, which tells stroke
        // to paint the gaps.
        if (w <= 1.0 && style >= PsDash && style <= PsDashDotDot) {
            static const QList<qreal> patterns[] = {
                {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
            q.setDashPattern(patterns[style - PsDash]);
        }
        return q;
    }
    bool penIsStyled() const
    {
        const int style = currentPen().style & PsStyleMask;
        return style >= PsDash && style <= PsDashDotDot && penDeviceWidth() <= 1.0;
    }
    QBrush makeBrush(const WmfBrush& b) const
    {
        // Under a black or white ROP2 code any brush but a hollow one fills with that colour,
        // whatever its pattern.
        if (const auto c = ropColor(); c && b.style != BsNull)
            return QBrush(QColor(*c));
        switch (b.style) {
        case BsSolid:
            return QBrush(QColor(color(b.color)));
        case BsHatched: {
            // Hatch gaps show the background colour in opaque mode and what lies beneath in
            // transparent mode. The tile is built again on each call, as colours and mode may have
            // changed since the brush was made.
            const std::optional<QRgb> bk =
                st_.bkMode == Opaque ? std::optional<QRgb>(color(st_.bkColor)) : std::nullopt;
            return QBrush(hatchImage(b.hatch, color(b.color), bk));
        }
        case BsPattern:
        case BsDibPattern:
        case BsDibPatternPt:
            if (b.dib) {
                // Decoded once and kept in the shared object, which is const apart from this
                // cache. A null result is kept too, so a bitmap that cannot be decoded is not
                // tried again and the brush acts as hollow.
                if (!b.decoded)
                    b.decoded = WmfDib::decode(*b.dib, b.dibPalette);
                if (!b.decoded->isNull())
                    return QBrush(*b.decoded);
            } else if (!b.monoPattern.isNull()) {
                // The copy receives the text and background colours of this moment and the stored
                // pattern keeps its own table. Clear bits take the text colour and set bits the
                // background.
                QImage img = b.monoPattern;
                img.setColorTable({color(st_.textColor), color(st_.bkColor)});
                return QBrush(img);
            }
            return Qt::NoBrush;
        default:
            return Qt::NoBrush;
        }
    }

    // ---- clipping ----
    void applyClip()
    {
        // The painter's clip is brought up to date just before drawing, so a run of clip records
        // costs one change. Any code that replaces st_.clip must set clipDirty_, and drawing code
        // must call this first.
        if (!clipDirty_)
            return;
        clipDirty_ = false;
        // Intersected with the base clip, so no record can draw outside the frame or the area the
        // caller allowed.
        if (st_.clip)
            p_->setClipRegion(*st_.clip & baseClip_);
        else
            p_->setClipRegion(baseClip_);
    }
    // Intersecting and excluding need a definite area to start from, so no clip becomes the whole
    // frame.
    QRegion currentClipOrFrame() const { return st_.clip ? *st_.clip : QRegion(frame_); }
    void setClip(std::optional<QRegion> clip)
    {
        st_.clip = std::move(clip);
        clipDirty_ = true;
    }
    // Every use of a region costs its rectangles; the total is capped so that a small file
    // cannot make us build large regions over and over. Counted on load and on drawing alike.
    const WmfRegion* useRegion(const WmfParams& prm, const WmfRegion* region)
    {
        // Null passes through and costs nothing. A region of 16384 rectangles can be used 64
        // times; the next use exceeds 1 << 20 and is refused.
        if (region) {
            regionUses_ += region->rects.size();
            if (regionUses_ > kMaxRegionUses)
                prm.fail(WmfError::RegionTooLarge);
        }
        return region;
    }
    QRegion deviceRegion(const WmfRegion& region)
    {
        // Two scales and two offsets describe the mapping completely, because (x - org) * scale +
        // vp equals x * scale + (vp - org * scale). Different origins with the same sum can share
        // the cached region.
        const double key[4] = {scaleX(), scaleY(), st_.vpOrgX - st_.winOrgX * scaleX(),
                               st_.vpOrgY - st_.winOrgY * scaleY()};
        if (region.mapped && std::equal(key, key + 4, region.mapped->key))
            return region.mapped->region;
        std::vector<QRect> rects;
        rects.reserve(region.rects.size());
        // The right edge is left + width because QRect::right() is one less than the exclusive
        // edge that has to be mapped.
        for (const QRect& r : region.rects)
            rects.push_back(mapRectInt(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
        QRegion result = unite(rects, 0, rects.size());
        region.mapped = WmfRegion::Mapped{{key[0], key[1], key[2], key[3]}, result};
        return result;
    }

    // ---- drawing ----
    bool drawing() const { return p_ && st_.rop2 != R2Nop; }

    // Fill (when the brush is not hollow) and then outline.
    void shape(const QPainterPath& fill, const QPainterPath& outline, bool filled)
    {
        // Callers test drawing() first. Fill and outline come as separate paths because the
        // outline of a box stops a pixel short of its fill.
        applyClip();
        applyRop2();
        const WmfBrush& brush = currentBrush();
        if (filled && brush.style != BsNull) {
            const QBrush b = makeBrush(brush);
            if (b.style() != Qt::NoBrush) {
                p_->setPen(Qt::NoPen);
                p_->setBrush(b);
                p_->drawPath(fill);
            }
        }
        // The outline goes on last, over the edge of the fill, and is drawn even when the brush is
        // hollow.
        stroke(outline);
        plainComposition();
    }
    void stroke(const QPainterPath& outline)
    {
        const QPen pen = makePen();
        if (pen.style() == Qt::NoPen)
            return;
        p_->setBrush(Qt::NoBrush);
        // In opaque mode the gaps of a dashed line show the background colour. A solid line is
        // laid down first and the dashes drawn over it.
        if (penIsStyled() && st_.bkMode == Opaque) {
            QPen gaps = pen;
            gaps.setStyle(Qt::SolidLine);
            gaps.setColor(color(st_.bkColor));
            p_->setPen(gaps);
            p_->drawPath(outline);
        }
        p_->setPen(pen);
        p_->drawPath(outline);
    }
    // A closed figure's box, filled, and the outline drawn on it. The right and bottom edges
    // are exclusive, so a one-pixel outline runs one pixel in; an inside-frame pen instead
    // keeps its whole width inside the box.
    struct Figure {
        QRectF fill;
        QRectF outline;
    };
    Figure figureRect(const WmfParams& prm, int at)
    {
        // The four words run bottom, right, top, left. The caller has already checked that they
        // are present.
        const double b = prm.s16(at), r = prm.s16(at + 1), t = prm.s16(at + 2), l = prm.s16(at + 3);
        note(l, t);
        note(r, b);
        const QRectF box = mapRect(l, t, r, b);
        if ((currentPen().style & PsStyleMask) == PsInsideFrame) {
            const double w = penDeviceWidth();
            // Half the pen lies on each side of the line, so the box shrinks by half the width.
            // With a box of 100 and a pen of 10 the line runs from 5 to 95 and its ink covers 0 to
            // 100. A box no wider than the pen is treated like any other.
            if (w > 1.0 && box.width() > w && box.height() > w) {
                const QRectF inner = box.adjusted(w / 2, w / 2, -w / 2, -w / 2);
                return {inner, inner};
            }
        }
        // For a box from 0 to 10 the outline runs from 0 to 9, which puts the line's last pixel
        // inside the exclusive edge.
        return {box, box.adjusted(0, 0, -1, -1)};
    }

    void readPoints(const WmfParams& prm, qsizetype at, qsizetype count, QPolygonF& out)
    {
        // Checked for the whole list before the polygon is resized, so a false count is refused
        // before it costs memory. Points are stored x first, unlike the y-first order of most
        // parameters here.
        prm.need(at + 2 * count);
        out.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
            const double x = prm.s16(at + 2 * i), y = prm.s16(at + 2 * i + 1);
            note(x, y);
            out[i] = map(x, y);
        }
    }

    void arcFigure(const WmfParams& prm, quint16 function)
    {
        prm.need(8);
        // The end point comes before the start point, then the box as figureRect reads it.
        const double ye = prm.s16(0), xe = prm.s16(1), ys = prm.s16(2), xs = prm.s16(3);
        const Figure fig = figureRect(prm, 4);
        const QRectF& box = fig.fill;
        if (!drawing() || box.width() <= 0 || box.height() <= 0)
            return;
        const QPointF c = box.center();
        const double a = box.width() / 2, b = box.height() / 2;
        const QPointF s = map(xs, ys), e = map(xe, ye);
        // Radial points give angles on the ellipse; counter-clockwise as seen on the device.
        const double ts = std::atan2(-(s.y() - c.y()) / b, (s.x() - c.x()) / a) * 180 / M_PI;
        // Dividing by the half axes turns the ellipse into a circle, the kind of angle arcTo works
        // with. The sign of y is changed because device y grows downwards: a point straight above
        // the centre gives 90 degrees.
        const double te = std::atan2(-(e.y() - c.y()) / b, (e.x() - c.x()) / a) * 180 / M_PI;
        double sweep = te - ts;
        // The sweep has to be positive, as the arc runs counter-clockwise. From 90 to 0 degrees
        // the difference is -90, which becomes 270; equal start and end angles give the full 360.
        while (sweep <= 0)
            sweep += 360;
        const QRectF& r = fig.outline;
        QPainterPath path;
        // A pie starts at the centre, so closing it draws both radii. A chord closes straight from
        // end to start. An arc stays open and is stroked without a fill.
        if (function == Pie) {
            path.moveTo(r.center());
            path.arcTo(r, ts, sweep);
            path.closeSubpath();
        } else {
            path.arcMoveTo(r, ts);
            path.arcTo(r, ts, sweep);
            if (function == Chord)
                path.closeSubpath();
        }
        if (function == Arc) {
            applyClip();
            applyRop2();
            stroke(path);
            plainComposition();
        } else {
            shape(path, path, true);
        }
    }

    void fillDeviceRect(const QRectF& r, const QBrush& brush, std::optional<QPainter::CompositionMode> mode)
    {
        applyClip();
        p_->setCompositionMode(mode ? *mode : QPainter::CompositionMode_SourceOver);
        p_->fillRect(r, brush);
        plainComposition();
    }

    // PatBlt and the bitmap-less blits: pattern and destination only.
    void patternBlt(quint32 rop, const QRectF& dest)
    {
        if (!p_ || dest.isEmpty())
            return;
        // The operation is in bits 16 to 23: PATCOPY, 0x00F00021, gives 0xF0.
        const int index = (rop >> 16) & 0xFF;
        switch (index) {
        // These four need no brush, so they come before the brush is looked at and work with a
        // hollow one too.
        case 0x00: fillDeviceRect(dest, QColor(0, 0, 0), std::nullopt); return; // BLACKNESS
        case 0xFF: fillDeviceRect(dest, QColor(255, 255, 255), std::nullopt); return; // WHITENESS
        case 0x55: fillDeviceRect(dest, QColor(0, 0, 0), QPainter::RasterOp_NotDestination); return;
        case 0xAA: return; // destination unchanged
        default: break;
        }
        const auto mode = patternRopMode(index);
        // An operation not in the table would need a source bitmap or has no matching mode;
        // nothing is drawn.
        if (!mode)
            return;
        const WmfBrush& brush = currentBrush();
        if (brush.style == BsNull)
            return;
        fillDeviceRect(dest, makeBrush(brush), mode);
    }

    void drawBitmap(const WmfDibInfo& info, quint32 rop, QRectF src, const QRectF& destCorners)
    {
        const int index = (rop >> 16) & 0xFF;
        const auto mode = sourceRopMode(index);
        if (!mode) {
            // Operations without the source act as pattern fills; the rest copy the source.
            if (index == 0x00 || index == 0xFF || index == 0x55 || index == 0xAA || patternRopMode(index)) {
                // The corners were kept in order to detect mirroring, but a pattern fill needs a
                // rectangle of positive size.
                patternBlt(rop, destCorners.normalized());
                return;
            }
        }
        QImage image = WmfDib::decode(info, paletteEntries());
        if (image.isNull())
            return;
        bool flipX = false, flipY = false;
        // A negative size mirrors that axis. With x = 10 and width -4, right() is 6, so the source
        // becomes 6 to 10 and flipX is set. The target toggles the same flags below, so mirroring
        // both source and target cancels out.
        if (src.width() < 0) { src = QRectF(src.right(), src.top(), -src.width(), src.height()); flipX = !flipX; }
        if (src.height() < 0) { src = QRectF(src.left(), src.bottom(), src.width(), -src.height()); flipY = !flipY; }
        QRectF dest = destCorners;
        if (dest.width() < 0) flipX = !flipX;
        if (dest.height() < 0) flipY = !flipY;
        dest = dest.normalized();
        if (src.isEmpty() || dest.isEmpty())
            return;
        // Keep the part of the source that exists, and the matching part of the target.
        const QRectF have = src & QRectF(image.rect());
        if (have.isEmpty())
            return;
        // A source 20 wide over an image of 10, drawn 100 wide, has kx = 5. The missing 10 pixels
        // take 50 off the target, so the part that exists keeps its scale and is not stretched
        // over the whole.
        const double kx = dest.width() / src.width(), ky = dest.height() / src.height();
        double left = (have.left() - src.left()) * kx, right = (src.right() - have.right()) * kx;
        double top = (have.top() - src.top()) * ky, bottom = (src.bottom() - have.bottom()) * ky;
        // After mirroring, what was missing on the left of the source is missing on the right of
        // the target.
        if (flipX) std::swap(left, right);
        if (flipY) std::swap(top, bottom);
        dest.adjust(left, top, -right, -bottom);
        const QRect cut = have.toAlignedRect() & image.rect();
        QImage part = image.copy(cut);
        if (flipX || flipY)
            part = part.mirrored(flipX, flipY);
        applyClip();
        // A code without a mode that was not handed to patternBlt above is drawn as a plain copy.
        p_->setCompositionMode(mode ? *mode : QPainter::CompositionMode_SourceOver);
        p_->drawImage(dest, part);
        plainComposition();
    }

    void countPixels(const WmfParams& prm, const WmfDibInfo& info)
    {
        // Adds up over the whole file, so many bitmaps that each pass the single limit are still
        // bounded. It counts in both passes, before anything is decoded.
        pixels_ += qint64(info.width) * info.height;
        if (pixels_ > kMaxBitmapPixelsPerFile)
            prm.fail(WmfError::BitmapTooLarge);
    }
    std::optional<WmfDibInfo> dibAt(const WmfParams& prm, qsizetype word, quint16 usage, qint64 maxRows = -1)
    {
        // The word index is where the bitmap starts; this check also keeps the remaining length
        // below from going negative. The result points into the metafile's bytes, so a brush may
        // keep it as long as those live.
        prm.need(word);
        auto info = WmfDib::check(prm.data() + word * 2, prm.bytes() - word * 2, usage, prm.offset(), maxRows);
        if (info)
            countPixels(prm, *info);
        return info;
    }

    // ---- text ----
    QFont qfont(const WmfFont& f)
    {
        // Sizes depend on the mapping, so the scales and the extra spacing are part of the cache
        // key along with the font object.
        const double sx = std::fabs(scaleX()), sy = std::fabs(scaleY());
        // The cache holds the font object, so its address cannot be reused while cached.
        if (fontCache_ && fontCacheKey_ == st_.font && fontCacheSx_ == sx && fontCacheSy_ == sy
            && fontCacheExtra_ == st_.charExtra)
            return *fontCache_;
        QFont q;
        // The face field may hold leftover bytes after its terminator, or have no terminator when
        // the name fills it.
        const qsizetype nul = f.face.indexOf('\0');
        const QString face = text_.decode(nul >= 0 ? f.face.left(nul) : f.face, f.charset).trimmed();
        switch (f.pitchAndFamily & 0xF0) {
        case 0x10: q.setStyleHint(QFont::Serif); break;
        case 0x20: q.setStyleHint(QFont::SansSerif); break;
        case 0x30: q.setStyleHint(QFont::Monospace); break;
        case 0x40: q.setStyleHint(QFont::Cursive); break;
        case 0x50: q.setStyleHint(QFont::Decorative); break;
        default: break;
        }
        if (!face.isEmpty())
            q.setFamilies({face});
        // A zero height asks for a default of 12 points, which is 16 pixels at 96 dpi. A negative
        // height is the character size itself; a positive one is corrected below.
        double px = f.height == 0 ? 12.0 * dpi_ / 72.0 : std::fabs(f.height * sy);
        px = std::clamp(px, 1.0, kMaxFontPixels);
        q.setPixelSize(std::max(1, int(std::lround(px))));
        if (f.height > 0) {
            // A positive height is the cell (ascent + descent), not the character height.
            const double cell = QFontMetricsF(q).height();
            if (cell > 0)
                q.setPixelSize(std::max(1, int(std::lround(std::clamp(px * px / cell, 1.0, kMaxFontPixels)))));
        }
        // Zero means no preference and becomes the normal weight; the clamp keeps to the range
        // QFont accepts.
        q.setWeight(QFont::Weight(std::clamp<int>(f.weight == 0 ? 400 : f.weight, 1, 1000)));
        q.setItalic(f.italic);
        q.setUnderline(f.underline);
        q.setStrikeOut(f.strikeOut);
        q.setKerning(false);
        if (st_.charExtra != 0)
            q.setLetterSpacing(QFont::AbsoluteSpacing, std::clamp(st_.charExtra * sx, -1000.0, 1000.0));
        // A width asks for an average character width. It must be compared after the size is
        // final: an average of 8 pixels where 12 are wanted gives a stretch of 150 percent.
        if (f.width != 0) {
            const double avg = QFontMetricsF(q).averageCharWidth();
            if (avg > 0)
                q.setStretch(std::clamp(int(std::lround(100.0 * std::fabs(f.width * sx) / avg)), 1, 4000));
        }
        fontCache_ = q;
        fontCacheKey_ = st_.font;
        fontCacheSx_ = sx;
        fontCacheSy_ = sy;
        fontCacheExtra_ = st_.charExtra;
        return q;
    }

    void text(double x, double y, const QByteArray& bytes, quint16 options, const QRectF* logicalRect,
              const QList<qint16>* dx)
    {
        // With this alignment flag the text starts at the current position and the record's own
        // coordinates are not used.
        const bool updateCp = st_.textAlign & TaUpdateCp;
        if (updateCp) {
            x = double(st_.curX);
            y = double(st_.curY);
        }
        note(x, y);
        if (logicalRect) {
            note(logicalRect->left(), logicalRect->top());
            note(logicalRect->right(), logicalRect->bottom());
        }
        // The bounds above use the reference point and the rectangle, not the size of the text, so
        // validating needs no font.
        if (!p_)
            return;
        static const WmfFont defaultFont;
        const auto* fontObj = st_.font ? std::get_if<WmfFont>(st_.font.get()) : nullptr;
        const WmfFont& f = fontObj ? *fontObj : defaultFont;
        const QFont font = qfont(f);
        const QFontMetricsF fm(font);
        const QPointF origin = map(x, y);
        const double sx = scaleX();

        QRectF box;
        if (logicalRect)
            box = mapRect(logicalRect->left(), logicalRect->top(), logicalRect->right(), logicalRect->bottom());
        applyClip();
        // Text is drawn in its plain colours whatever ROP2 code is set.
        plainComposition();
        if (logicalRect && (options & EtoOpaque))
            p_->fillRect(box, QColor(color(st_.bkColor)));

        QList<WmfTextDecoder::Piece> pieces;
        QList<double> advances;
        double width = 0;
        QString whole;
        if (dx) {
            pieces = text_.pieces(bytes, f.charset);
            qsizetype at = 0;
            // There is one advance per byte but one piece per run of bytes decoded together, so a
            // two-byte character takes the sum of its two advances. The index stops at the end of
            // dx if the pieces cover more bytes.
            for (const auto& piece : pieces) {
                double adv = 0;
                for (int k = 0; k < piece.bytes && at < dx->size(); ++k, ++at)
                    adv += (*dx)[at];
                // Taken as positive, so text runs left to right under a mirrored mapping too.
                adv = std::fabs(adv * sx);
                advances.append(adv);
                width += adv;
            }
        } else {
            whole = text_.decode(bytes, f.charset);
            width = fm.horizontalAdvance(whole);
        }

        // The clip, shift, rotation, font and hints set from here on end at the restore. The
        // painter then has the clip applyClip gave it, so clipDirty_ stays correct.
        p_->save();
        // Set before the translate and rotate, because the box is in frame coordinates.
        if (logicalRect && (options & EtoClipped))
            p_->setClipRect(box, Qt::IntersectClip);
        p_->translate(origin);
        // Escapement counts tenths of a degree counter-clockwise while QPainter turns clockwise,
        // so 900 becomes -90.
        if (f.escapement != 0)
            p_->rotate(-f.escapement / 10.0);
        double x0 = 0;
        // The origin is now the reference point, so alignment comes down to where the line starts:
        // half a width or a full width to the left.
        switch (st_.textAlign & TaHorizontalMask) {
        case TaCenter: x0 = -width / 2; break;
        case TaRight: x0 = -width; break;
        default: break;
        }
        // By default the reference point is the top of the cell and the baseline lies one ascent
        // below it.
        double baseline = fm.ascent();
        switch (st_.textAlign & TaVerticalMask) {
        case TaBaseline: baseline = 0; break;
        case TaBottom: baseline = -fm.descent(); break;
        default: break;
        }
        // Opaque mode paints the text's whole cell first, separately from the rectangle that
        // ExtTextOut may have filled. It is drawn in the rotated system, so it turns with the
        // text.
        if (st_.bkMode == Opaque)
            p_->fillRect(QRectF(x0, baseline - fm.ascent(), width, fm.ascent() + fm.descent()),
                         QColor(color(st_.bkColor)));
        p_->setFont(font);
        const QColor ink(color(st_.textColor));
        p_->setPen(ink);
        // The glyph cache is for ordinary sizes under an even scale. Anything else (squeezed,
        // rotated, stretched, huge or tiny) goes through outlines, which hold at any size.
        const QTransform t = p_->deviceTransform();
        // Size on the real device, after the stretch onto the target. A 10 pixel font in a frame
        // enlarged three times counts as 30.
        const double devicePx = font.pixelSize() * std::fabs(t.m11());
        const bool plain = t.type() <= QTransform::TxScale && f.width == 0
                           && std::fabs(std::fabs(t.m11()) - std::fabs(t.m22())) <= 0.02 * std::fabs(t.m11())
                           && devicePx >= 2 && devicePx <= 512;
        if (!plain)
            p_->setRenderHint(QPainter::Antialiasing, true);
        auto draw = [&](const QPointF& at, const QString& s) {
            if (plain) {
                p_->drawText(at, s);
            } else {
                QPainterPath path;
                path.addText(at, font, s);
                p_->fillPath(path, ink);
            }
        };
        // With given advances each piece is placed on its own, so rounding in the font's widths
        // cannot build up along the line.
        if (dx) {
            double pos = x0;
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                draw(QPointF(pos, baseline), pieces[i].text);
                pos += advances[i];
            }
        } else {
            draw(QPointF(x0, baseline), whole);
        }
        p_->restore();
        // The width is in pixels and goes back to logical units: 48 pixels at 15 units each move
        // the position by 720.
        if (updateCp && sx != 0)
            st_.curX += qint64(std::lround((std::clamp(width / sx, -1e9, 1e9))));
    }

    // ---- the records ----
    void record(const WmfRecord& rec)
    {
        // Each case checks the length of its record before reading it, also when nothing will be
        // drawn. Parameters are stored last argument first, which is why y is read before x and
        // height before width. Functions without a case are passed over.
        const WmfParams& prm = rec.params;
        switch (rec.function) {
        case SaveDc:
            // The stack holds full copies of the state, so its depth is limited.
            if (stack_.size() >= size_t(kMaxSavedStates))
                prm.fail(WmfError::TooManySavedStates);
            stack_.push_back(st_);
            break;
        case RestoreDc: {
            prm.need(1);
            const int n = prm.s16(0);
            const int size = int(stack_.size());
            int keep = -1; // index of the state to restore
            // A negative number counts back from the latest save and a positive one counts from
            // the first. With three saved, -1 restores index 2 and 1 restores index 0. Zero or a
            // number out of range changes nothing.
            if (n < 0 && -n <= size)
                keep = size + n;
            else if (n > 0 && n <= size)
                keep = n - 1;
            if (keep >= 0) {
                st_ = stack_[keep];
                // Drops the restored state and those saved after it, so it cannot be restored a
                // second time.
                stack_.resize(keep);
                clipDirty_ = true;
            }
            break;
        }
        case SetMapMode: {
            prm.need(1);
            const int mode = prm.u16(0);
            if (mode >= MmText && mode <= MmAnisotropic) {
                // Changing to a scalable mode keeps the extents in force, so the scale stays until
                // an extent record arrives.
                st_.mapMode = mode;
                mapModeSet_ = true;
                if (!isScalable(mode))
                    setFixedMapping(mode);
            }
            break;
        }
        case SetWindowOrg:
            prm.need(2);
            st_.winOrgX = prm.s16(1);
            st_.winOrgY = prm.s16(0);
            windowOrgSet_ = true;
            break;
        case SetWindowExt: {
            prm.need(2);
            const int y = prm.s16(0), x = prm.s16(1);
            // A zero extent would divide by zero; the platform refuses it too.
            if (x != 0 && y != 0 && isScalable(st_.mapMode)) {
                st_.winExtX = x;
                st_.winExtY = y;
                windowExtSet_ = true;
            }
            break;
        }
        case SetViewportOrg:
            prm.need(2);
            // A viewport origin is in device pixels and is accepted in any map mode.
            st_.vpOrgX = prm.s16(1);
            st_.vpOrgY = prm.s16(0);
            break;
        case SetViewportExt: {
            prm.need(2);
            const int y = prm.s16(0), x = prm.s16(1);
            if (x != 0 && y != 0 && isScalable(st_.mapMode)) {
                st_.vpExtX = x;
                st_.vpExtY = y;
            }
            break;
        }
        case OffsetWindowOrg: {
            prm.need(2);
            const qint64 x = st_.winOrgX + prm.s16(1), y = st_.winOrgY + prm.s16(0);
            // An origin that leaves the int range is ignored as a whole; moving one axis alone
            // would skew the drawing.
            if (std::llabs(x) <= INT_MAX && std::llabs(y) <= INT_MAX) {
                st_.winOrgX = x;
                st_.winOrgY = y;
            }
            break;
        }
        case OffsetViewportOrg: {
            prm.need(2);
            const double x = st_.vpOrgX + prm.s16(1), y = st_.vpOrgY + prm.s16(0);
            if (std::fabs(x) <= kMaxExtent && std::fabs(y) <= kMaxExtent) {
                st_.vpOrgX = x;
                st_.vpOrgY = y;
            }
            break;
        }
        case ScaleWindowExt: {
            prm.need(4);
            const qint64 yDen = prm.s16(0), yNum = prm.s16(1), xDen = prm.s16(2), xNum = prm.s16(3);
            if (xDen == 0 || yDen == 0 || !isScalable(st_.mapMode))
                break;
            // Multiplied before dividing, in 64 bits: an int times a 16-bit number cannot
            // overflow. 1000 * 1 / 3 gives 333, while 1 * 1 / 2 truncates to 0 and is refused
            // below.
            const qint64 x = st_.winExtX * xNum / xDen, y = st_.winExtY * yNum / yDen;
            if (x != 0 && y != 0 && std::llabs(x) <= INT_MAX && std::llabs(y) <= INT_MAX) {
                st_.winExtX = x;
                st_.winExtY = y;
            }
            break;
        }
        case ScaleViewportExt: {
            prm.need(4);
            const double yDen = prm.s16(0), yNum = prm.s16(1), xDen = prm.s16(2), xNum = prm.s16(3);
            if (xDen == 0 || yDen == 0 || xNum == 0 || yNum == 0 || !isScalable(st_.mapMode))
                break;
            const double x = st_.vpExtX * xNum / xDen, y = st_.vpExtY * yNum / yDen;
            // The lower limit keeps repeated shrinking from bringing the scale down to zero.
            if (std::fabs(x) <= kMaxExtent && std::fabs(y) <= kMaxExtent && std::fabs(x) >= 1e-6
                && std::fabs(y) >= 1e-6) {
                st_.vpExtX = x;
                st_.vpExtY = y;
            }
            break;
        }

        case SetBkColor:
            prm.need(2);
            st_.bkColor = prm.u32(0);
            break;
        case SetTextColor:
            prm.need(2);
            st_.textColor = prm.u32(0);
            break;
        case SetBkMode: {
            prm.need(1);
            const int mode = prm.u16(0);
            if (mode == Transparent || mode == Opaque)
                st_.bkMode = mode;
            break;
        }
        case SetRop2: {
            prm.need(1);
            const int rop = prm.u16(0);
            if (rop >= R2Black && rop <= R2White)
                st_.rop2 = rop;
            break;
        }
        case SetPolyFillMode: {
            prm.need(1);
            const int mode = prm.u16(0);
            if (mode == Alternate || mode == Winding)
                st_.polyFill = mode;
            break;
        }
        case SetTextAlign:
            prm.need(1);
            st_.textAlign = prm.u16(0);
            break;
        case SetTextCharExtra:
            prm.need(1);
            st_.charExtra = prm.s16(0);
            break;

        // ---- objects ----
        case CreatePenIndirect: {
            prm.need(5);
            WmfPen pen;
            pen.style = prm.u16(0);
            pen.width = prm.s16(1);
            // The width is stored as a point, so word 2, its y part, is passed over.
            pen.color = prm.u32(3);
            create(prm, pen);
            break;
        }
        case CreateBrushIndirect: {
            prm.need(4);
            WmfBrush brush;
            brush.style = prm.u16(0);
            brush.color = prm.u32(1);
            brush.hatch = prm.u16(3);
            // Pattern styles need a bitmap, which this record cannot carry.
            if (brush.style != BsSolid && brush.style != BsHatched)
                brush.style = BsNull;
            create(prm, brush);
            break;
        }
        case CreateFontIndirect: {
            prm.need(9);
            WmfFont font;
            font.height = prm.s16(0);
            font.width = prm.s16(1);
            font.escapement = prm.s16(2);
            font.weight = prm.s16(4);
            font.italic = prm.u8(10) != 0;
            font.underline = prm.u8(11) != 0;
            font.strikeOut = prm.u8(12) != 0;
            font.charset = prm.u8(13);
            font.pitchAndFamily = prm.u8(17);
            // The name is at the end and may be cut short by the record, so it takes up to 32
            // bytes of what is left. The check for nine words keeps this from going negative.
            const qsizetype faceBytes = std::min<qsizetype>(32, prm.bytes() - 18);
            font.face = QByteArray(reinterpret_cast<const char*>(prm.data() + 18), faceBytes);
            create(prm, font);
            break;
        }
        case CreatePalette: {
            prm.need(2);
            const qsizetype count = prm.u16(1);
            // The full stated count must be present, even though entries past the limit are not
            // kept.
            prm.need(2 + 2 * count);
            WmfPalette pal;
            const qsizetype kept = std::min<qsizetype>(count, kMaxPaletteEntries);
            pal.entries.reserve(kept);
            // Entries take four bytes from byte 4 on: red, green, blue and a flag byte that is not
            // read.
            for (qsizetype i = 0; i < kept; ++i)
                pal.entries.append(qRgb(prm.u8(4 + i * 4), prm.u8(5 + i * 4), prm.u8(6 + i * 4)));
            create(prm, pal);
            break;
        }
        case CreateRegion:
            create(prm, readRegion(prm));
            break;
        case DibCreatePatternBrush: {
            prm.need(2);
            WmfBrush brush;
            brush.style = BsDibPatternPt;
            const quint16 style = prm.u16(0);
            // For the BsPattern style the second word is ignored and the colours count as RGB.
            const quint16 usage = style == BsPattern ? DibRgbColors : prm.u16(1);
            brush.dib = dibAt(prm, 2, usage);
            // Palette indices refer to the palette selected now, which may be another by the time
            // the brush is used.
            brush.dibPalette = paletteEntries();
            // A bitmap in a form that is not drawn still takes its slot, as a hollow brush.
            if (!brush.dib)
                brush.style = BsNull;
            create(prm, brush);
            break;
        }
        case CreatePatternBrush:
            create(prm, readMonoPattern(prm));
            break;
        case CreateBrush:
        case CreateBitmap:
        case CreateBitmapIndirect:
            create(prm, WmfOtherObject{});
            break;
        case DeleteObject: {
            prm.need(1);
            const quint16 index = prm.u16(0);
            // Deleting an empty slot does nothing. If the object is selected or saved, its other
            // owners keep it alive until they let go.
            if (objectAt(prm, index)) {
                table_[index].reset();
                free_.insert(index);
            }
            break;
        }
        case SelectObject: {
            prm.need(1);
            const WmfObjectPtr& o = objectAt(prm, prm.u16(0));
            if (!o)
                break; // empty slot: nothing to select
            // The kind of object decides which setting it replaces. Selecting a region sets the
            // clip. Selecting a palette here does nothing; SelectPalette handles that.
            if (std::holds_alternative<WmfPen>(*o))
                st_.pen = o;
            else if (std::holds_alternative<WmfBrush>(*o))
                st_.brush = o;
            else if (std::holds_alternative<WmfFont>(*o))
                st_.font = o;
            else if (const auto* region = useRegion(prm, std::get_if<WmfRegion>(o.get())); region && p_)
                setClip(deviceRegion(*region));
            break;
        }
        case SelectPalette: {
            prm.need(1);
            const quint16 index = prm.u16(0);
            const WmfObjectPtr& o = objectAt(prm, index);
            if (o && std::holds_alternative<WmfPalette>(*o)) {
                st_.palette = o;
                st_.paletteSlot = index;
            }
            break;
        }
        case SetPalEntries:
        case AnimatePalette: {
            prm.need(2);
            const qsizetype start = prm.u16(0), count = prm.u16(1);
            prm.need(2 + 2 * count);
            if (count == 0 || start >= kMaxPaletteEntries)
                break;
            // Entries beyond the end of the palette are ignored; these records change colours but
            // do not make the palette longer.
            editPalette([&](QList<QRgb>& entries) {
                for (qsizetype i = 0; i < count && start + i < entries.size(); ++i)
                    entries[start + i] = qRgb(prm.u8(4 + i * 4), prm.u8(5 + i * 4), prm.u8(6 + i * 4));
            });
            break;
        }
        case ResizePalette: {
            prm.need(1);
            const int n = std::min<int>(prm.u16(0), kMaxPaletteEntries);
            // Shrinking drops entries from the end; growing adds black ones.
            editPalette([&](QList<QRgb>& entries) { entries.resize(n, qRgb(0, 0, 0)); });
            break;
        }

        // ---- clipping ----
        case SelectClipRegion: {
            prm.need(1);
            const auto* region = useRegion(prm, objectOf<WmfRegion>(prm, prm.u16(0)));
            // An empty slot, or an object that is not a region, leaves the clip as it was.
            if (region && p_)
                setClip(deviceRegion(*region));
            break;
        }
        case IntersectClipRect:
        case ExcludeClipRect: {
            prm.need(4);
            const double b = prm.s16(0), r = prm.s16(1), t = prm.s16(2), l = prm.s16(3);
            // Clipping draws nothing, so it adds nothing to the bounds and needs no work when
            // validating.
            if (!p_)
                break;
            const QRect rect = mapRectInt(l, t, r, b);
            if (rec.function == IntersectClipRect) {
                setClip(currentClipOrFrame() & rect);
            } else {
                QRegion next = currentClipOrFrame() - rect;
                // Each exclusion can split the region further; past a limit they are refused.
                if (next.rectCount() <= kMaxClipRects)
                    setClip(next);
            }
            break;
        }
        case OffsetClipRgn: {
            prm.need(2);
            const double y = prm.s16(0), x = prm.s16(1);
            // With no clip set there is nothing to move, and the frame itself stays in place.
            if (p_ && st_.clip)
                setClip(st_.clip->translated(int(std::lround(clampCoord(x * scaleX()))),
                                             int(std::lround(clampCoord(y * scaleY())))));
            break;
        }

        // ---- lines and figures ----
        case MoveTo:
            prm.need(2);
            st_.curY = prm.s16(0);
            st_.curX = prm.s16(1);
            break;
        case LineTo: {
            prm.need(2);
            const double y = prm.s16(0), x = prm.s16(1);
            // Both ends count towards the bounds, since MoveTo alone does not draw and so notes
            // nothing.
            note(double(st_.curX), double(st_.curY));
            note(x, y);
            if (drawing()) {
                QPainterPath path(map(double(st_.curX), double(st_.curY)));
                path.lineTo(map(x, y));
                applyClip();
                applyRop2();
                stroke(path);
                plainComposition();
            }
            // The position advances even when nothing was drawn, because the next LineTo starts
            // from it.
            st_.curX = qint64(x);
            st_.curY = qint64(y);
            break;
        }
        case Polyline:
        case Polygon: {
            prm.need(1);
            const qsizetype n = prm.u16(0);
            QPolygonF poly;
            readPoints(prm, 1, n, poly);
            // Tested after the points are read, so a short record fails and the points are noted
            // in either case.
            if (!drawing() || n < 2)
                break;
            QPainterPath path;
            path.addPolygon(poly);
            if (rec.function == Polygon) {
                path.closeSubpath();
                path.setFillRule(st_.polyFill == Winding ? Qt::WindingFill : Qt::OddEvenFill);
                shape(path, path, true);
            } else {
                applyClip();
                applyRop2();
                stroke(path);
                plainComposition();
            }
            break;
        }
        case PolyPolygon: {
            prm.need(1);
            const qsizetype polys = prm.u16(0);
            prm.need(1 + polys);
            // The counts come first, then all the points. The sum is 64 bits wide and is checked
            // as a whole before any polygon is built.
            qint64 total = 0;
            for (qsizetype i = 0; i < polys; ++i)
                total += prm.u16(1 + i);
            prm.need(1 + polys + 2 * total);
            QPainterPath path;
            qsizetype at = 1 + polys;
            for (qsizetype i = 0; i < polys; ++i) {
                const qsizetype n = prm.u16(1 + i);
                QPolygonF poly;
                readPoints(prm, at, n, poly);
                at += 2 * n;
                if (n >= 2) {
                    // All polygons go into one path, so the fill rule works across them: under the
                    // alternate rule an inner polygon cuts a hole in the outer one.
                    path.addPolygon(poly);
                    path.closeSubpath();
                }
            }
            if (!drawing())
                break;
            path.setFillRule(st_.polyFill == Winding ? Qt::WindingFill : Qt::OddEvenFill);
            shape(path, path, true);
            break;
        }
        case Rectangle: {
            prm.need(4);
            const Figure fig = figureRect(prm, 0);
            // A box without width or height draws nothing, not even an outline.
            if (!drawing() || fig.fill.isEmpty())
                break;
            QPainterPath fill, outline;
            fill.addRect(fig.fill);
            outline.addRect(fig.outline);
            shape(fill, outline, true);
            break;
        }
        case RoundRect: {
            prm.need(6);
            const double h = prm.s16(0), w = prm.s16(1);
            const Figure fig = figureRect(prm, 2);
            if (!drawing() || fig.fill.isEmpty())
                break;
            // The record gives the full size of the corner ellipse, so the radius is half of it:
            // 40 units at a scale of 0.5 give 10 pixels. It cannot exceed half the box.
            const double rx = std::min(std::fabs(w * scaleX()) / 2, fig.fill.width() / 2);
            const double ry = std::min(std::fabs(h * scaleY()) / 2, fig.fill.height() / 2);
            QPainterPath fill, outline;
            fill.addRoundedRect(fig.fill, rx, ry);
            outline.addRoundedRect(fig.outline, rx, ry);
            shape(fill, outline, true);
            break;
        }
        case Ellipse: {
            prm.need(4);
            const Figure fig = figureRect(prm, 0);
            if (!drawing() || fig.fill.isEmpty())
                break;
            QPainterPath fill, outline;
            fill.addEllipse(fig.fill);
            outline.addEllipse(fig.outline);
            shape(fill, outline, true);
            break;
        }
        case Arc:
        case Pie:
        case Chord:
            arcFigure(prm, rec.function);
            break;
        case SetPixel: {
            prm.need(4);
            const quint32 c = prm.u32(0);
            const double y = prm.s16(2), x = prm.s16(3);
            note(x, y);
            if (p_) {
                applyClip();
                // Covers one pixel of the frame, so it grows with the picture on a larger target.
                // The ROP2 code is not applied.
                p_->fillRect(QRectF(map(x, y), QSizeF(1, 1)), QColor(color(c)));
            }
            break;
        }

        // ---- regions ----
        case FillRegion:
        case FrameRegion: {
            prm.need(rec.function == FillRegion ? 2 : 4);
            const auto* region = objectOf<WmfRegion>(prm, prm.u16(0));
            const auto* brush = objectOf<WmfBrush>(prm, prm.u16(1));
            // Counted just when both objects exist, and before the test for drawing, so the two
            // passes reach the same total.
            if (region && brush)
                useRegion(prm, region);
            if (!region || !brush || !drawing())
                break;
            QRegion area = deviceRegion(*region);
            if (rec.function == FrameRegion) {
                const int fw = std::max(1, int(std::lround(std::min(std::fabs(prm.s16(3) * scaleX()), 1e6))));
                const int fh = std::max(1, int(std::lround(std::min(std::fabs(prm.s16(2) * scaleY()), 1e6))));
                // A pixel is inside if the pixels fw to either side and fh above and below also
                // belong to the region. For a square from 0 to 100 and a frame of 5, the inside is
                // 5 to 95 and the rest is the frame.
                const QRegion inner = area & area.translated(fw, 0) & area.translated(-fw, 0)
                                      & area.translated(0, fh) & area.translated(0, -fh);
                area -= inner;
            }
            fillRegion(area, makeBrush(*brush), std::nullopt);
            break;
        }
        case PaintRegion:
        case InvertRegion: {
            prm.need(1);
            const auto* region = useRegion(prm, objectOf<WmfRegion>(prm, prm.u16(0)));
            if (!region || !drawing())
                break;
            if (rec.function == PaintRegion)
                fillRegion(deviceRegion(*region), makeBrush(currentBrush()), std::nullopt);
            else
                fillRegion(deviceRegion(*region), QColor(0, 0, 0), QPainter::RasterOp_NotDestination);
            break;
        }

        // ---- text ----
        case TextOut: {
            prm.need(1);
            // Three words are the count, y and x; what remains can hold text. A count larger than
            // that is cut down, not refused.
            const qsizetype avail = (prm.words() - 3) * 2;
            if (avail < 0)
                prm.fail(WmfError::RecordTruncated);
            const qsizetype len = std::min<qsizetype>(prm.u16(0), avail);
            // The string is padded to whole words, and the position follows it. Five characters
            // take three words, so y is in word 4 and x in word 5.
            const qsizetype at = 1 + (len + 1) / 2;
            const double y = prm.s16(at), x = prm.s16(at + 1);
            const QByteArray s(reinterpret_cast<const char*>(prm.data() + 2), len);
            text(x, y, s, 0, nullptr, nullptr);
            break;
        }
        case ExtTextOut: {
            prm.need(4);
            const double y = prm.s16(0), x = prm.s16(1);
            const qsizetype claimed = prm.u16(2);
            const quint16 options = prm.u16(3);
            qsizetype at = 4;
            std::optional<QRectF> rect;
            // The rectangle is present just when one of these flags is set, and the string then
            // starts four words later.
            if (options & (EtoOpaque | EtoClipped)) {
                prm.need(8);
                rect = QRectF(QPointF(prm.s16(4), prm.s16(5)), QPointF(prm.s16(6), prm.s16(7)));
                at = 8;
            }
            const qsizetype len = std::min<qsizetype>(claimed, (prm.words() - at) * 2);
            const QByteArray s(reinterpret_cast<const char*>(prm.data() + at * 2), len);
            at += (len + 1) / 2;
            QList<qint16> dx;
            // Advances are used when there is one for each byte of the string. With fewer, the
            // font's own widths are used.
            const bool hasDx = len > 0 && prm.words() - at >= len;
            if (hasDx) {
                dx.reserve(len);
                for (qsizetype i = 0; i < len; ++i)
                    dx.append(prm.s16(at + i));
            }
            text(x, y, s, options, rect ? &*rect : nullptr, hasDx ? &dx : nullptr);
            break;
        }

        // ---- bitmaps ----
        case PatBlt: {
            prm.need(6);
            const quint32 rop = prm.u32(0);
            const double h = prm.s16(2), w = prm.s16(3), y = prm.s16(4), x = prm.s16(5);
            note(x, y);
            note(x + w, y + h);
            patternBlt(rop, mapRect(x, y, x + w, y + h));
            break;
        }
        case BitBlt:
        case StretchBlt: {
            // Only the form without a bitmap is drawn; the old device bitmaps are skipped.
            const bool stretch = rec.function == StretchBlt;
            // The form without a bitmap is known by its exact length.
            if (prm.words() != (stretch ? 11 : 9))
                break;
            const quint32 rop = prm.u32(0);
            // After the two words of the operation come the source position or source box and one
            // word that is not read, then height, width, y and x.
            const int base = stretch ? 7 : 5;
            const double h = prm.s16(base), w = prm.s16(base + 1), y = prm.s16(base + 2), x = prm.s16(base + 3);
            note(x, y);
            note(x + w, y + h);
            patternBlt(rop, mapRect(x, y, x + w, y + h));
            break;
        }
        case DibBitBlt: {
            if (prm.words() == 9) { // no bitmap
                const quint32 rop = prm.u32(0);
                const double h = prm.s16(5), w = prm.s16(6), y = prm.s16(7), x = prm.s16(8);
                note(x, y);
                note(x + w, y + h);
                patternBlt(rop, mapRect(x, y, x + w, y + h));
                break;
            }
            prm.need(8);
            const quint32 rop = prm.u32(0);
            const double ySrc = prm.s16(2), xSrc = prm.s16(3), h = prm.s16(4), w = prm.s16(5);
            const double y = prm.s16(6), x = prm.s16(7);
            // The bitmap is checked even if it will not be drawn, and its colours are read as RGB.
            const auto dib = dibAt(prm, 8, DibRgbColors);
            note(x, y);
            note(x + w, y + h);
            // The target is given as two mapped corners and not normalized, so drawBitmap can see
            // from the signs that the image is mirrored.
            if (dib && drawing())
                drawBitmap(*dib, rop, QRectF(xSrc, ySrc, w, h), QRectF(map(x, y), map(x + w, y + h)));
            break;
        }
        case DibStretchBlt: {
            if (prm.words() == 11) { // no bitmap
                const quint32 rop = prm.u32(0);
                const double h = prm.s16(7), w = prm.s16(8), y = prm.s16(9), x = prm.s16(10);
                note(x, y);
                note(x + w, y + h);
                patternBlt(rop, mapRect(x, y, x + w, y + h));
                break;
            }
            prm.need(10);
            const quint32 rop = prm.u32(0);
            const double sh = prm.s16(2), sw = prm.s16(3), sy = prm.s16(4), sx = prm.s16(5);
            const double h = prm.s16(6), w = prm.s16(7), y = prm.s16(8), x = prm.s16(9);
            // Two words further on than in DibBitBlt, since the source has a size of its own.
            const auto dib = dibAt(prm, 10, DibRgbColors);
            note(x, y);
            note(x + w, y + h);
            if (dib && drawing())
                drawBitmap(*dib, rop, QRectF(sx, sy, sw, sh), QRectF(map(x, y), map(x + w, y + h)));
            break;
        }
        case StretchDib: {
            prm.need(11);
            const quint32 rop = prm.u32(0);
            const quint16 usage = prm.u16(2);
            const double sh = prm.s16(3), sw = prm.s16(4), sy = prm.s16(5), sx = prm.s16(6);
            const double h = prm.s16(7), w = prm.s16(8), y = prm.s16(9), x = prm.s16(10);
            const auto dib = dibAt(prm, 11, usage);
            note(x, y);
            note(x + w, y + h);
            if (!dib || !drawing())
                break;
            // A bottom-up bitmap counts its source rows from the bottom.
            const double top = dib->topDown ? sy : dib->height - sy - sh;
            // For a bottom-up bitmap 100 rows high, a source starting at 10 with 20 rows covers
            // image rows 70 to 90 from the top.
            drawBitmap(*dib, rop, QRectF(sx, top, sw, sh), QRectF(map(x, y), map(x + w, y + h)));
            break;
        }
        case SetDibToDev:
            setDibToDevice(prm);
            break;

        case Escape: // data only; none of them acts
        default:
            break;
        }
    }

    void fillRegion(const QRegion& area, const QBrush& brush, std::optional<QPainter::CompositionMode> mode)
    {
        applyClip();
        p_->setCompositionMode(mode ? *mode : QPainter::CompositionMode_SourceOver);
        // The rectangles of a QRegion do not overlap, so an inverting fill touches each pixel
        // once.
        for (const QRect& r : area)
            p_->fillRect(r, brush);
        plainComposition();
    }

    void editPalette(const std::function<void(QList<QRgb>&)>& edit)
    {
        const auto* pal = st_.palette ? std::get_if<WmfPalette>(st_.palette.get()) : nullptr;
        if (!pal)
            return;
        // Objects in the table are shared and const, so the edit goes into a copy that replaces
        // the original. Saved states keep the palette as it was when they were saved.
        WmfPalette changed = *pal;
        edit(changed.entries);
        auto next = std::make_shared<const WmfObject>(std::move(changed));
        // The slot is updated only while it still holds the selected palette. It may have been
        // deleted or given to another object since.
        if (st_.paletteSlot >= 0 && size_t(st_.paletteSlot) < table_.size()
            && table_[st_.paletteSlot] == st_.palette)
            table_[st_.paletteSlot] = next;
        st_.palette = next;
    }

    WmfRegion readRegion(const WmfParams& prm)
    {
        prm.need(11);
        // Word 5 holds the number of scans, which begin after 11 words. One scan is a count, a
        // top, a bottom, that many left and right edges, and a closing word: with a count of 2 it
        // takes 6 words.
        const qsizetype scans = prm.u16(5);
        WmfRegion region;
        qsizetype at = 11;
        for (qsizetype s = 0; s < scans; ++s) {
            prm.need(at + 3);
            const qsizetype count = prm.u16(at);
            const int top = prm.s16(at + 1), bottom = prm.s16(at + 2);
            prm.need(at + 4 + count);
            for (qsizetype k = 0; k + 1 < count; k += 2) {
                const int l = prm.s16(at + 3 + k), r = prm.s16(at + 4 + k);
                // Empty rectangles are skipped and do not count towards the limit.
                if (r > l && bottom > top) {
                    if (region.rects.size() >= kMaxRegionRects)
                        prm.fail(WmfError::RegionTooLarge);
                    region.rects.append(QRect(l, top, r - l, bottom - top));
                    // A region adds to the bounds when it is created, whether or not it is used
                    // later.
                    note(l, top);
                    note(r, bottom);
                }
            }
            at += 4 + count;
        }
        return region;
    }

    // The old pattern brush with a device bitmap; only the one-bit form has known colours.
    WmfBrush readMonoPattern(const WmfParams& prm)
    {
        prm.need(16);
        WmfBrush brush;
        // Starts out hollow, so each early return still gives a brush that fills the slot. The
        // style changes once the pattern has been read.
        brush.style = BsNull;
        const int width = prm.s16(1), height = prm.s16(2), widthBytes = prm.s16(3);
        const int planes = prm.u8(8), bits = prm.u8(9);
        if (planes != 1 || bits != 1 || width <= 0 || height <= 0 || widthBytes < (width + 7) / 8)
            return brush;
        if (qint64(width) * height > WmfDib::kMaxPixels)
            prm.fail(WmfError::BitmapTooLarge);
        // The rows are as far apart as the record says, which may be more than the width needs;
        // the bits begin after 32 bytes.
        const qsizetype need = qsizetype(widthBytes) * height;
        if (need > prm.bytes() - 32)
            prm.fail(WmfError::BadBitmap);
        // Drawn from the same total as the device-independent bitmaps.
        pixels_ += qint64(width) * height;
        if (pixels_ > kMaxBitmapPixelsPerFile)
            prm.fail(WmfError::BitmapTooLarge);
        QImage img(width, height, QImage::Format_Indexed8);
        if (img.isNull())
            return brush;
        // Placeholder colours. makeBrush puts the text and background colours in their place when
        // the brush is used.
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        const uchar* src = prm.data() + 32;
        for (int y = 0; y < height; ++y) {
            uchar* line = img.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = (src[y * widthBytes + x / 8] >> (7 - x % 8)) & 1;
        }
        brush.style = BsPattern;
        brush.monoPattern = img;
        return brush;
    }

    void setDibToDevice(const WmfParams& prm)
    {
        prm.need(9);
        const quint16 usage = prm.u16(0);
        const qint64 scanCount = prm.u16(1), startScan = prm.u16(2);
        const double yDib = prm.s16(3), xDib = prm.s16(4), h = prm.s16(5), w = prm.s16(6);
        const double y = prm.s16(7), x = prm.s16(8);
        // The number of scan lines limits how many rows must be present, so the height of the
        // result is that of the band.
        const auto dib = dibAt(prm, 9, usage, scanCount);
        note(x, y);
        if (!dib || !drawing() || w <= 0 || h <= 0)
            return;
        // The record holds a band of scan lines; place the part of the source rectangle it covers.
        const double rows = dib->height;
        const double bandLo = startScan, bandHi = startScan + rows; // source rows, from the origin
        // The part of the requested rows that this band holds. For rows 0 to 100 and a band of 20
        // starting at 40, it is 40 to 60; a band outside the request draws nothing.
        const double lo = std::max(yDib, bandLo), hi = std::min(yDib + h, bandHi);
        if (hi <= lo)
            return;
        // The position is mapped but the size is not: one bitmap pixel covers one pixel of the
        // frame whatever the scale.
        const QPointF at = map(x, y);
        QRectF src, dest;
        if (dib->topDown) {
            src = QRectF(xDib, lo - bandLo, w, hi - lo);
            dest = QRectF(at.x(), at.y() + (lo - yDib), w, hi - lo);
        } else {
            // Bottom-up: band row 0 is the top one, source row bandHi - 1.
            src = QRectF(xDib, bandHi - hi, w, hi - lo);
            // Source rows count upwards here. In the example above the band's own top row is 0,
            // and it lands 100 - 60 = 40 pixels below the top of the target.
            dest = QRectF(at.x(), at.y() + (yDib + h - hi), w, hi - lo);
        }
        // The record has no operation of its own, so it is drawn as SRCCOPY.
        drawBitmap(*dib, 0x00CC0020, src, dest);
    }

    const QByteArray& bytes_;
    const WmfHeaders& headers_;
    QPainter* p_;
    qreal dpi_;
    double refW_ = 0, refH_ = 0;
    QRect frame_;
    // In frame coordinates, empty while validating.
    QRegion baseClip_;
    // Begins true so that the first drawing record sets the clip.
    bool clipDirty_ = true;
    DcState st_;
    std::vector<DcState> stack_;
    std::vector<WmfObjectPtr> table_;
    // Ordered, so that the first element is the lowest free slot.
    std::set<int> free_;
    qint64 pixels_ = 0;
    qint64 regionUses_ = 0;
    // Whether a record set these, as opposed to the values the constructor put in; note() reports
    // just what the file itself gave.
    bool mapModeSet_ = false, windowOrgSet_ = false, windowExtSet_ = false;
    WmfTextDecoder text_;
    std::optional<QFont> fontCache_;
    // Owns the font it was made from. A bare address could be reused by a later font and match by
    // mistake.
    WmfObjectPtr fontCacheKey_;
    double fontCacheSx_ = 0, fontCacheSy_ = 0;
    int fontCacheExtra_ = 0;
};

WmfPlayer::WmfPlayer(const QByteArray& bytes, const WmfHeaders& headers) : bytes_(bytes), headers_(headers) {}

WmfPlayer::~WmfPlayer() = default;

WmfScan WmfPlayer::validate()
{
    WmfHeaders h = headers_;
    // The checks do not depend on the size drawn at; a bare file gets any sane box here.
    if (!h.placeable || h.right <= h.left || h.bottom <= h.top || h.unitsPerInch == 0) {
        // One inch square, which keeps both window extents away from zero.
        h.left = 0;
        h.top = 0;
        h.right = 1440;
        h.bottom = 1440;
        h.unitsPerInch = 1440;
    }
    // The resolution affects pixel sizes but not the scan, which is in logical units. A failure
    // passes through to the caller.
    Run run(bytes_, h, nullptr, QRectF(), 96);
    run.run();
    return run.scan;
}

void WmfPlayer::play(QPainter& painter, const QRectF& target, qreal dpi)
{
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(dpi > 0) || !std::isfinite(dpi) || !(target.width() > 0) || !(target.height() > 0)
        || !std::isfinite(target.width()) || !std::isfinite(target.height()))
        return;
    // Declared outside the try block, so the painter is restored when the function returns,
    // whether or not a record threw.
    Run run(bytes_, headers_, &painter, target, dpi);
    try {
        run.run();
    } catch (const WmfFailure&) {
        // Only validated pictures are drawn, so this is not reached; stop drawing if it is.
    }
}
