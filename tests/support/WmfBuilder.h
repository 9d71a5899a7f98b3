/*
 * Builds a metafile in memory from chained calls. The drawing methods turn their arguments into
 * records that rec() appends to body_, and build() puts the headers and the end record around a
 * copy of them. Coordinates are stored in reverse, y before x and bottom before top, so the
 * wrappers swap them. Created objects are not tracked: the caller gives select() and remove() the
 * index.
 */
#pragma once

// Builds small metafiles record by record for the tests.
#include "picture/wmf/WmfWriter.h"

#include <QByteArray>
#include <QColor>
#include <QtEndian>
#include <initializer_list>
#include <vector>

class WmfBuilder {
public:
    struct Options {
        bool placeable = true;
        // With 1440 units per inch the default box is one inch square.
        qint16 left = 0, top = 0, right = 1440, bottom = 1440;
        quint16 unitsPerInch = 1440;
        // The table size the header announces. build() does not count the objects created, so this
        // must cover the most that exist at once.
        quint16 objects = 16;
    };
    WmfBuilder() : WmfBuilder(Options{}) {}
    explicit WmfBuilder(const Options& o) : o_(o) {}

    WmfBuilder& rec(quint16 function, std::initializer_list<int> words)
    {
        // The explicit vector picks the other overload; passing words on unchanged would call this
        // one again.
        return rec(function, std::vector<int>(words));
    }
    WmfBuilder& rec(quint16 function, const std::vector<int>& words)
    {
        // The size is in 16-bit words and includes the record's own header, two words of size and
        // one of function: lineTo() with 2 parameters writes 5.
        put32(quint32(3 + words.size()));
        put16(function);
        for (int w : words)
            put16(quint16(w));
        return *this;
    }
    WmfBuilder& recBytes(quint16 function, std::initializer_list<int> words, const QByteArray& tail,
                         std::initializer_list<int> after = {})
    {
        std::vector<int> all(words);
        QByteArray t = tail;
        // Records hold whole words, so an odd tail gets a zero byte.
        if (t.size() % 2)
            t.append('\0');
        // Packed low byte first, the order put16() writes: "AB" becomes 0x4241 and is stored as 41
        // 42 again.
        for (qsizetype i = 0; i < t.size(); i += 2)
            all.push_back(quint8(t[i]) | (quint8(t[i + 1]) << 8));
        all.insert(all.end(), after.begin(), after.end());
        return rec(function, all);
    }

    static std::vector<int> color(QColor c)
    {
        // Red is the lowest byte and the low word comes first: red 255, green 128, blue 0 gives
        // 0x80FF, 0.
        const quint32 v = quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
        return {int(v & 0xFFFF), int(v >> 16)};
    }
    WmfBuilder& mapMode(int m) { return rec(0x0103, {m}); }
    WmfBuilder& window(int x, int y, int w, int h) { return rec(0x020B, {y, x}).rec(0x020C, {h, w}); }
    WmfBuilder& viewport(int x, int y, int w, int h) { return rec(0x020D, {y, x}).rec(0x020E, {h, w}); }
    WmfBuilder& bkMode(int m) { return rec(0x0102, {m}); }
    WmfBuilder& bkColor(QColor c) { auto v = color(c); return rec(0x0201, {v[0], v[1]}); }
    WmfBuilder& textColor(QColor c) { auto v = color(c); return rec(0x0209, {v[0], v[1]}); }
    WmfBuilder& textAlign(int a) { return rec(0x012E, {a}); }
    WmfBuilder& rop2(int r) { return rec(0x0104, {r}); }
    WmfBuilder& pen(int style, int width, QColor c)
    {
        auto v = color(c);
        // The record holds the width as a point, whose unused y is 0.
        return rec(0x02FA, {style, width, 0, v[0], v[1]});
    }
    WmfBuilder& brush(int style, QColor c, int hatch = 0)
    {
        auto v = color(c);
        return rec(0x02FC, {style, v[0], v[1], hatch});
    }
    WmfBuilder& font(int height, const QByteArray& face, int weight = 400, int escapement = 0,
                     int charset = 0, bool underline = false)
    {
        // 18 bytes of fixed fields, then 32 for the face name. Fields not set below stay zero.
        QByteArray f(18, '\0');
        auto* p = reinterpret_cast<uchar*>(f.data());
        qToLittleEndian<qint16>(qint16(height), p);
        qToLittleEndian<qint16>(qint16(escapement), p + 4);
        qToLittleEndian<qint16>(qint16(escapement), p + 6);
        qToLittleEndian<qint16>(qint16(weight), p + 8);
        p[11] = underline ? 1 : 0;
        p[13] = uchar(charset);
        f += face;
        f.append('\0');
        while (f.size() < 50)
            f.append('\0');
        // A face of up to 31 bytes keeps its closing zero within the 50.
        return recBytes(0x02FB, {}, f.left(50));
    }
    WmfBuilder& select(int i) { return rec(0x012D, {i}); }
    WmfBuilder& remove(int i) { return rec(0x01F0, {i}); }
    WmfBuilder& rectangle(int l, int t, int r, int b) { return rec(0x041B, {b, r, t, l}); }
    WmfBuilder& ellipse(int l, int t, int r, int b) { return rec(0x0418, {b, r, t, l}); }
    WmfBuilder& moveTo(int x, int y) { return rec(0x0214, {y, x}); }
    WmfBuilder& lineTo(int x, int y) { return rec(0x0213, {y, x}); }
    WmfBuilder& textOut(int x, int y, const QByteArray& s)
    {
        // The count is the length before padding; y and x follow the string, hence the after
        // argument of recBytes().
        return recBytes(0x0521, {int(s.size())}, s, {y, x});
    }
    WmfBuilder& saveDc() { return rec(0x001E, {}); }
    // A negative n is relative to the current state: -1 is stored as 0xFFFF.
    WmfBuilder& restoreDc(int n) { return rec(0x0127, {n}); }
    // A white background over the box, by PatBlt WHITENESS: no object is created, so the
    // default black pen and white brush stay selected.
    WmfBuilder& background()
    {
        // The raster operation 0x00FF0062 goes low word first, then height, width, top and left.
        return rec(0x061D, {0x0062, 0x00FF, o_.bottom - o_.top, o_.right - o_.left, o_.top, o_.left});
    }
    // Window equal to the box, anisotropic.
    WmfBuilder& standard()
    {
        return mapMode(8).window(o_.left, o_.top, o_.right - o_.left, o_.bottom - o_.top).bkMode(1);
    }

    QByteArray build() const
    {
        QByteArray meta(18, '\0');
        auto* p = reinterpret_cast<uchar*>(meta.data());
        // The end record, 3 words with function 0, joins a copy, so more records can be added
        // after build().
        const QByteArray b = body_ + QByteArray::fromHex("030000000000");
        qToLittleEndian<quint16>(1, p);
        qToLittleEndian<quint16>(9, p + 2);
        qToLittleEndian<quint16>(0x0300, p + 4);
        // In words, without the placeable header: an empty picture gives (18 + 6) / 2 = 12.
        qToLittleEndian<quint32>(quint32((18 + b.size()) / 2), p + 6);
        qToLittleEndian<quint16>(o_.objects, p + 10);
        qToLittleEndian<quint32>(0, p + 12);
        QByteArray out = meta + b;
        if (o_.placeable)
            out = WmfWriter::placeableHeader(o_.left, o_.top, o_.right, o_.bottom, o_.unitsPerInch) + out;
        return out;
    }

private:
    void put16(quint16 v)
    {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        body_.append(b, 2);
    }
    void put32(quint32 v)
    {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        body_.append(b, 4);
    }
    Options o_;
    QByteArray body_;
};
