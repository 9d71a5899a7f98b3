#pragma once

// Memories made up for the memory file tests, the kill helper and the benchmark.

#include "FakeClipboard.h"
#include "core/MemoryBank.h"
#include "picture/Picture.h"
#include "picture/WmfPicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace fixtures {

inline void put16(QByteArray& d, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    d.append(b, 2);
}
inline void put32(QByteArray& d, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    d.append(b, 4);
}

// A placeable metafile of a polyline with `points` corners, each record 10 bytes.
inline QByteArray wmfBytes(int points, int seed = 0)
{
    QByteArray header;
    put32(header, 0x9AC6CDD7u);
    put16(header, 0);    // handle
    put16(header, 0);    // left
    put16(header, 0);    // top
    put16(header, 1000); // right
    put16(header, 1000); // bottom
    put16(header, 1440); // units per inch
    put32(header, 0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= qFromLittleEndian<quint16>(header.constData() + i);
    put16(header, sum);

    QByteArray records;
    for (int i = 0; i < points; ++i) {
        put32(records, 5);
        put16(records, i == 0 ? 0x0214 : 0x0213); // MoveTo, then LineTo
        put16(records, quint16((i * 37 + seed) % 1000));
        put16(records, quint16((i * 91 + seed * 7) % 1000));
    }
    put32(records, 3); // end of file
    put16(records, 0);

    QByteArray meta;
    put16(meta, 1);      // in memory
    put16(meta, 9);      // header words
    put16(meta, 0x0300);
    put32(meta, quint32((18 + records.size()) / 2));
    put16(meta, 0);      // objects
    put32(meta, 5);      // largest record in words
    put16(meta, 0);
    return header + meta + records;
}

inline Picture wmf(int points, int seed = 0) { return Picture::fromMetafile(WmfPicture::fromBytes(wmfBytes(points, seed))); }

inline QImage image(int w, int h, int seed = 0)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The default resolution depends on the screen; fix it so files come out the same everywhere.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x + seed) & 255, (y * 3 + seed) & 255, (x ^ y) & 255);
    }
    return img;
}
inline Picture bitmap(int w, int h, int seed = 0) { return Picture::fromImage(image(w, h, seed)); }

// A text of about `bytes` UTF-8 bytes with line breaks and Japanese in it.
inline QString text(qsizetype bytes, int seed = 0)
{
    const QString line = QStringLiteral(u"メモリ %1 の行です。The quick brown fox.\r\n").arg(seed);
    const qsizetype lineBytes = line.toUtf8().size();
    QString t;
    t.reserve(bytes);
    for (qsizetype n = 0; n < bytes; n += lineBytes)
        t += line;
    return t;
}

// All 27 memories full.
inline MemoryBank fullBank(qsizetype textBytes, int side, int wmfPoints, int seed = 0)
{
    MemoryBank bank;
    for (int n = 1; n <= MemoryBank::kCount; ++n) {
        bank.setText(n, text(textBytes, seed * 10 + n));
        bank.setBitmap(n, bitmap(side, side, seed * 10 + n));
        bank.setMetafile(n, wmf(wmfPoints, seed * 10 + n));
    }
    return bank;
}

// What a user leaves at exit with the clipboard option on, small enough for a nearly full disk:
// short texts and bitmaps of about 9 KB. Generations differ in every byte that matters.
struct ExitSet {
    MemoryBank bank;
    FakeClipboard clipboard;
};
inline ExitSet exitSet(int generation)
{
    ExitSet s;
    s.clipboard.text = QStringLiteral("clip %1").arg(generation);
    s.clipboard.bitmap = bitmap(56, 56, 50 + generation);
    s.bank.setText(1, QStringLiteral("OLD %1").arg(generation));
    s.bank.setText(2, QStringLiteral(u"二 %1").arg(generation));
    s.bank.setBitmap(1, bitmap(56, 56, generation));
    s.bank.setMetafile(1, wmf(40, generation));
    return s;
}
// Its files in the order the save writes them.
inline const QStringList& exitSetFiles()
{
    static const QStringList names{"pttxt0.dat", "ptbmp0.bmp", "pttxt1.dat", "pttxt2.dat", "ptbmp1.bmp", "ptwmf1.wmf"};
    return names;
}

} // namespace fixtures
