/*
 * Turns text bytes into Unicode by way of a font's character set number. Both decode() and
 * pieces() get their converter from decoderFor(), which builds one per character set on first use
 * and keeps it in decoders_. pieces() also splits the bytes itself, using the lead byte ranges, so
 * that every piece knows how many bytes it came from.
 */
#include "picture/wmf/WmfText.h"

#include "picture/wmf/WmfRecords.h"

namespace {
// Code page names as the converter knows them; the first one that exists is used.
QList<const char*> codecNames(quint8 charset)
{
    using namespace Wmf;
    switch (charset) {
    case ShiftJisCharset: return {"windows-31j", "Shift_JIS"};
    case HangulCharset: return {"windows-949", "EUC-KR"};
    case JohabCharset: return {"johab", "windows-949"};
    case Gb2312Charset: return {"GBK", "GB2312"};
    case ChineseBig5Charset: return {"windows-950", "Big5"};
    case GreekCharset: return {"windows-1253"};
    case TurkishCharset: return {"windows-1254"};
    case VietnameseCharset: return {"windows-1258"};
    case HebrewCharset: return {"windows-1255"};
    case ArabicCharset: return {"windows-1256"};
    case BalticCharset: return {"windows-1257"};
    case RussianCharset: return {"windows-1251"};
    case ThaiCharset: return {"windows-874", "TIS-620"};
    case EastEuropeCharset: return {"windows-1250"};
    case MacCharset: return {"macintosh"};
    case OemCharset: return {"IBM437"};
    case SymbolCharset: return {"ISO-8859-1"};
    default: return {"windows-1252"};
    }
}

// Shift-JIS has a gap from 0xA0 to 0xDF because its half-width katakana there are single bytes.
bool isLeadByte(quint8 charset, uchar b)
{
    using namespace Wmf;
    switch (charset) {
    case ShiftJisCharset:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case HangulCharset: case JohabCharset: case Gb2312Charset: case ChineseBig5Charset:
        return b >= 0x81 && b <= 0xFE;
    default:
        return false;
    }
}
} // namespace

QStringDecoder& WmfTextDecoder::decoderFor(quint8 charset)
{
    auto it = decoders_.find(charset);
    if (it != decoders_.end())
        return it->second;
    QStringDecoder decoder;
    // Which names resolve depends on the converters Qt has available. If none does, the built-in
    // Latin-1 takes over, so callers get a valid decoder.
    for (const char* name : codecNames(charset)) {
        // Stateless, because the cached decoder is shared: half a character at the end of one
        // string must not leak into the next call.
        decoder = QStringDecoder(name, QStringConverter::Flag::Stateless);
        if (decoder.isValid())
            break;
    }
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
    // References into a std::map survive later insertions, so the one returned stays good when
    // other character sets are added.
    return decoders_.emplace(charset, std::move(decoder)).first->second;
}

QString WmfTextDecoder::decode(const QByteArray& bytes, quint8 charset)
{
    return decoderFor(charset).decode(bytes);
}

QList<WmfTextDecoder::Piece> WmfTextDecoder::pieces(const QByteArray& bytes, quint8 charset)
{
    QStringDecoder& decoder = decoderFor(charset);
    QList<Piece> out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        // A lead byte that ends the string counts as one byte, so the piece sizes add up to
        // bytes.size(). In Shift-JIS, 41 82 A0 gives pieces of 1 and 2 bytes.
        const int n = isLeadByte(charset, uchar(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        out.append(Piece{decoder.decode(QByteArrayView(bytes.constData() + i, n)), n});
        i += n;
    }
    return out;
}
