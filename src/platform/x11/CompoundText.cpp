/*
 * Turns compound text into a QString in one pass over the bytes. Two variables hold the character
 * sets in force for the left and the right half; an escape sequence replaces one of them, and the
 * bytes that follow go through decodeChar singly or in pairs, as the set demands. A UTF-8 segment
 * is decoded whole and bypasses both. A failed check ends in unreadable, which throws, so the
 * caller gets the complete text or none.
 */
#include "platform/x11/CompoundText.h"

#include "platform/PlatformError.h"

#include <QStringDecoder>

namespace {
// What one half (GL 0x21..0x7E or GR 0xA1..0xFE) stands for.
enum class Set { Ascii, Latin1High, Jisx0201Kana, Jisx0208, Gb2312, Ksc5601 };

constexpr char kEsc = 0x1b;

[[noreturn]] void unreadable(const QString& why)
{
    throw PlatformError(QStringLiteral(u"クリップボードのテキスト(COMPOUND_TEXT)を読み込めません。(%1)").arg(why));
}

bool isDouble(Set s) { return s == Set::Jisx0208 || s == Set::Gb2312 || s == Set::Ksc5601; }

// Called only for the double-byte sets, so the default case is Ksc5601.
const char* eucName(Set s)
{
    switch (s) {
    case Set::Jisx0208: return "EUC-JP";
    case Set::Gb2312: return "GB2312";
    default: return "EUC-KR";
    }
}

// The character of one or two bytes (already stripped to 7 bits) in a set.
QString decodeChar(Set set, uchar b1, uchar b2)
{
    switch (set) {
    case Set::Ascii: return QString(QChar(b1));
    case Set::Latin1High: return QString(QChar(b1 | 0x80));
    case Set::Jisx0201Kana:
        if (b1 < 0x21 || b1 > 0x5f)
            unreadable(QStringLiteral(u"半角カナの範囲外です"));
        // The kana lie in the same order in Unicode: byte 0xB1 arrives as 0x31 and gives 0xFF61 +
        // 0x10 = U+FF71.
        return QString(QChar(0xff61 + (b1 - 0x21)));
    default: {
        // The double-byte sets are read through their EUC forms: both bytes with the high bit.
        const char euc[2] = {char(b1 | 0x80), char(b2 | 0x80)};
        // A new decoder for each character, so no state passes from one pair to the next. In
        // Jisx0208 the pair 0x30 0x21 becomes 0xB0 0xA1 and decodes to U+4E9C.
        QStringDecoder d(eucName(set));
        const QString s = d.decode(QByteArrayView(euc, 2));
        if (d.hasError() || s.size() != 1 || s[0] == QChar::ReplacementCharacter)
            unreadable(QStringLiteral(u"文字に変換できません"));
        return s;
    }
    }
}
} // namespace

QString DecodeCompoundText(const QByteArray& in)
{
    QString out;
    out.reserve(in.size());
    // Both stay in force until an escape names another set for that half; a UTF-8 segment leaves
    // them as they were.
    Set gl = Set::Ascii;
    Set gr = Set::Latin1High;
    qsizetype i = 0;
    const qsizetype n = in.size();
    const auto at = [&](qsizetype k) { return k < n ? uchar(in[k]) : uchar(0); };
    while (i < n) {
        const uchar c = at(i);
        if (c == uchar(kEsc)) {
            // Near the end of the input this is shorter than three bytes; a cut-off escape then
            // matches nothing and is refused below.
            const QByteArray seq = in.mid(i + 1, 3);
            if (seq.startsWith("%G")) {
                // A UTF-8 segment, up to ESC % @ or the end.
                const qsizetype end = in.indexOf(QByteArray("\x1b%@"), i + 3);
                const QByteArray utf8 = in.mid(i + 3, end < 0 ? -1 : end - (i + 3));
                QStringDecoder d(QStringDecoder::Utf8);
                out += d.decode(utf8);
                if (d.hasError())
                    unreadable(QStringLiteral(u"UTF-8 の部分が正しくありません"));
                i = end < 0 ? n : end + 3;
                continue;
            }
            struct Designation {
                const char* seq;
                bool right;
                Set set;
            };
            static const Designation designations[] = {
                {"(B", false, Set::Ascii},     {"(J", false, Set::Ascii},   {"-A", true, Set::Latin1High},
                {")I", true, Set::Jisx0201Kana}, {"$(B", false, Set::Jisx0208}, {"$)B", true, Set::Jisx0208},
                {"$(A", false, Set::Gb2312},   {"$)A", true, Set::Gb2312},  {"$(C", false, Set::Ksc5601},
                {"$)C", true, Set::Ksc5601},
            };
            bool known = false;
            // No entry is the beginning of another, so the order of the table does not matter.
            for (const Designation& d : designations) {
                if (seq.startsWith(d.seq)) {
                    (d.right ? gr : gl) = d.set;
                    // Skips ESC and the sequence: three bytes for "(B", four for "$(B".
                    i += 1 + qsizetype(qstrlen(d.seq));
                    known = true;
                    break;
                }
            }
            if (!known)
                unreadable(QStringLiteral(u"対応していない文字集合です"));
            continue;
        }
        // 0x80..0x9F count as left here without effect, since the next test takes them as
        // controls.
        const bool right = c >= 0xa0;
        const uchar b = c & 0x7f;
        if (b < 0x21 || b == 0x7f) {
            // Controls, space and DEL are the same in every set.
            out += QChar(c);
            ++i;
            continue;
        }
        const Set set = right ? gr : gl;
        if (isDouble(set)) {
            // The second byte must exist, be a printable code and lie in the same half as the
            // first.
            if (i + 1 >= n || (at(i + 1) & 0x7f) < 0x21 || (at(i + 1) & 0x7f) == 0x7f || (at(i + 1) >= 0xa0) != right)
                unreadable(QStringLiteral(u"2 バイト文字が途中で切れています"));
            out += decodeChar(set, b, at(i + 1) & 0x7f);
            i += 2;
        } else {
            out += decodeChar(set, b, 0);
            ++i;
        }
    }
    return out;
}
