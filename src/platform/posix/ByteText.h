#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text that keeps the bytes it was read from. A POSIX file name is bytes, not always UTF-8 (a
// Latin-1 name, Shift-JIS from an archive, a name cut mid-character), and the toolkit's own
// decoding turns what is not UTF-8 into U+FFFD, so the name no longer opens its file. Here each
// byte that is no part of a well-formed UTF-8 character becomes the lone low surrogate U+DC00 +
// byte, which no decoded text otherwise holds, and encode() turns it back into that byte: any
// byte string comes back unchanged, and valid UTF-8 reads exactly as with the toolkit.
// Header only: the sound back end module reads files by these names too.
namespace ByteText {
inline constexpr char16_t kFirstRaw = 0xDC80;
inline constexpr char16_t kLastRaw = 0xDCFF;

// A kept byte: a low surrogate of that range that is not the second half of a pair.
inline bool isRawAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= kFirstRaw && c <= kLastRaw && (i == 0 || !text[i - 1].isHighSurrogate());
}

// The length of the well-formed UTF-8 character at bytes[at], or 0 when none begins there
// (overlong forms, encoded surrogates and values past U+10FFFF are none).
inline qsizetype sequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char c = b(at);
    if (c < 0x80)
        return 1;
    qsizetype n;
    unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (at + n > bytes.size() || b(at + 1) < lo || b(at + 1) > hi)
        return 0;
    for (qsizetype i = 2; i < n; ++i)
        if (b(at + i) < 0x80 || b(at + i) > 0xBF)
            return 0;
    return n;
}

inline QString decode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        // Runs of well-formed characters go through the toolkit's decoder in one piece.
        qsizetype end = at;
        qsizetype n;
        while (end < bytes.size() && (n = sequenceLength(bytes, end)) > 0)
            end += n;
        if (end > at)
            out += QString::fromUtf8(bytes.sliced(at, end - at));
        if (end < bytes.size())
            out += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[end++])));
        at = end;
    }
    return out;
}

inline QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !isRawAt(text, end))
            ++end;
        if (end > at)
            out += text.sliced(at, end - at).toUtf8();
        if (end < text.size())
            out += char(text[end++].unicode() - 0xDC00);
        at = end;
    }
    return out;
}

// True when the text holds bytes that are no UTF-8 text.
inline bool keepsRawBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isRawAt(text, i))
            return true;
    return false;
}

// The text as a person reads it: each kept byte shows as the replacement mark.
inline QString forDisplay(QStringView text)
{
    QString out = text.toString();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isRawAt(text, i))
            out[i] = QChar::ReplacementCharacter;
    return out;
}
} // namespace ByteText
