#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <map>

// Text bytes in the code page that a font's character set names.
class WmfTextDecoder {
public:
    struct Piece {
        QString text;
        int bytes; // 1, or 2 for a double-byte character
    };
    // The whole string.
    QString decode(const QByteArray& bytes, quint8 charset);
    // One piece per character, so a spacing array (one entry per byte) can be applied.
    QList<Piece> pieces(const QByteArray& bytes, quint8 charset);

private:
    QStringDecoder& decoderFor(quint8 charset);
    std::map<quint8, QStringDecoder> decoders_;
};
