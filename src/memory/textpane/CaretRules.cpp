/*
 * Finds the places a caret may take in a UTF-16 text and moves it between them. A move is worked
 * out in code units and then passed through snap(), which uses isStop() to push it out of the
 * middle of a CR LF or a surrogate pair. For word moves and double clicks, a word is a run of
 * neighbours of the same Kind. Nothing is stored between calls.
 */
#include "memory/textpane/CaretRules.h"

#include "core/LineBreaks.h"

#include <algorithm>

namespace {

enum class Kind { Blank, Break, Word, Hiragana, Katakana, Han, Mark };

// The kind of the character at i; an LF and both halves of a CR LF are a break.
Kind kindAt(QStringView t, qsizetype i)
{
    if (LineBreaks::isBreakChar(t, i))
        return Kind::Break;
    const char16_t c = t[i].unicode();
    if (c == u' ' || c == u'\t' || c == 0x3000 || c == 0xa0)
        return Kind::Blank;
    // The script ranges come before isLetterOrNumber(), which also accepts kana and ideographs and
    // would join them to Latin words.
    if (c >= 0x3041 && c <= 0x309f)
        return Kind::Hiragana;
    if ((c >= 0x30a0 && c <= 0x30ff) || (c >= 0xff66 && c <= 0xff9f))
        return Kind::Katakana;
    if ((c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0xf900 && c <= 0xfaff) || c == 0x3005)
        return Kind::Han;
    if (t[i].isLetterOrNumber() || c == u'_')
        return Kind::Word;
    return Kind::Mark;
}

} // namespace

namespace CaretRules {

bool isStop(QStringView t, qsizetype p)
{
    if (p <= 0 || p >= t.size())
        return true;
    if (LineBreaks::insidePair(t, p))
        return false;
    return !(t[p - 1].isHighSurrogate() && t[p].isLowSurrogate());
}

qsizetype snap(QStringView t, qsizetype p, bool forward)
{
    p = std::clamp<qsizetype>(p, 0, t.size());
    // One step is enough, as the places on both sides of a pair's middle are stops.
    if (!isStop(t, p))
        p += forward ? 1 : -1;
    return p;
}

qsizetype next(QStringView t, qsizetype p)
{
    return p >= t.size() ? t.size() : snap(t, p + 1, true);
}

qsizetype previous(QStringView t, qsizetype p)
{
    return p <= 0 ? 0 : snap(t, p - 1, false);
}

qsizetype nextWord(QStringView t, qsizetype p)
{
    const qsizetype n = t.size();
    if (p >= n)
        return n;
    if (kindAt(t, p) == Kind::Break)
        return next(t, p);
    const Kind k = kindAt(t, p);
    if (k != Kind::Blank)
        while (p < n && kindAt(t, p) == k)
            ++p;
    // In "foo  bar" a caret at 0 passes foo to 3, then the blanks to 5. From a blank, only this
    // loop runs.
    while (p < n && kindAt(t, p) == Kind::Blank)
        ++p;
    return snap(t, p, true);
}

qsizetype previousWord(QStringView t, qsizetype p)
{
    if (p <= 0)
        return 0;
    if (kindAt(t, p - 1) == Kind::Break)
        return previous(t, p);
    while (p > 0 && kindAt(t, p - 1) == Kind::Blank)
        --p;
    // Blanks that reach back to a break end at the start of their line instead of crossing it.
    if (p > 0 && kindAt(t, p - 1) != Kind::Break) {
        const Kind k = kindAt(t, p - 1);
        while (p > 0 && kindAt(t, p - 1) == k)
            --p;
    }
    return snap(t, p, false);
}

std::pair<qsizetype, qsizetype> wordAt(QStringView t, qsizetype p)
{
    const qsizetype n = t.size();
    p = snap(t, p, false);
    // At the end of a line the word is the one before the caret.
    if (p > 0 && (p == n || kindAt(t, p) == Kind::Break) && kindAt(t, p - 1) != Kind::Break)
        --p;
    // Reached only on an empty line or an empty text, so the range is empty.
    if (p >= n || kindAt(t, p) == Kind::Break)
        return {snap(t, p, false), snap(t, p, false)};
    const Kind k = kindAt(t, p);
    qsizetype a = p, b = p;
    while (a > 0 && kindAt(t, a - 1) == k)
        --a;
    while (b < n && kindAt(t, b) == k)
        ++b;
    return {snap(t, a, false), snap(t, b, true)};
}

} // namespace CaretRules
