/*
 * Measures, hit-tests and paints single lines of a text it only points to. Two kinds of width work
 * together: sums of per-character advances, kept as checkpoints, give the x where each chunk
 * starts, and QTextLayout gives exact positions inside a chunk. A query first picks a chunk by
 * offset or x, then gets it from the cache or builds it, then walks its pieces, which are tabs or
 * runs between tabs. The checkpoints and chunks hold only for one text, index and font, so reset()
 * must follow a change to any of them before the next query.
 */
#include "memory/textpane/PaneLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace {

// Laid-out text costs tens of bytes a character: keep about what a few screens show.
constexpr qsizetype kMaxCachedChars = 512 * 1024;

// Gives the string's own UTF-16 storage without a copy, so the pointer is good only while the
// string is unchanged.
const char16_t* units(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.constData());
}

} // namespace

PaneLayout::PaneLayout()
{
    setFont(QFont());
}

// Maps one code unit to exactly one code unit. Offsets in a laid-out piece therefore equal offsets
// in the text, which xOf() and offsetAt() rely on.
char16_t PaneLayout::displayChar(char16_t c)
{
    if (c < 0x20) {
        switch (c) {
        case u'\r': return u'\u2190'; // ← (an LF always ends its line, so it is never drawn)
        case u'\t': return c;
        default: return u'\u25a1'; // □
        }
    }
    if (c == 0x7f)
        return u'\u25a1';
    // QTextLayout would break the line at these.
    if (c == 0x2028 || c == 0x2029)
        return u'\u21b5'; // ↵
    return c;
}

void PaneLayout::setFont(const QFont& font)
{
    font_ = font;
    const QFontMetricsF fm(font_);
    lineHeight_ = std::ceil(fm.height());
    ascent_ = fm.ascent();
    tabWidth_ = 8 * fm.averageCharWidth();
    spaceWidth_ = fm.horizontalAdvance(QLatin1Char(' '));
    widest_ = std::max(fm.maxWidth(), 2 * fm.height());
    // Made again at the first sum: an empty pane never needs its 256 KB.
    advances_ = {};
    // The text stays the same, but the checkpoints and layouts were measured with the old font.
    reset(text_, index_);
}

void PaneLayout::setMarkColor(const QColor& c)
{
    if (c == markColor_)
        return;
    markColor_ = c;
    // The colour is baked into the formats of the cached layouts. Checkpoints hold widths only, so
    // they stay.
    chunks_.clear();
    cachedChars_ = 0;
}

// Both pointers are kept, not owned, and must outlive their use here. Call it even when the
// pointers are the same but the contents changed.
void PaneLayout::reset(const QString* text, const LineIndex* index)
{
    text_ = text;
    index_ = index;
    checkpoints_.clear();
    chunks_.clear();
    cachedChars_ = 0;
    measuredMax_ = 0;
}

qreal PaneLayout::nextTab(qreal x) const
{
    // The small addition makes an x that rounding left just below a stop count as standing on it.
    // With a tab width of 56, x = 60 goes to 112, and so does x = 56.
    if (tabWidth_ <= 0)
        return x;
    // A tab standing on a stop still moves to the next one.
    return qreal(qint64(std::max<qreal>(x, 0) / tabWidth_ + 1e-6) + 1) * tabWidth_;
}

namespace {
// Marks a code unit whose advance has not been asked yet; any sum holding one is huge.
constexpr float kUnknown = 1e30f;
// Set well below kUnknown so that rounding cannot hide an unknown advance, yet far above any real
// sum. A block of 4096 unknowns adds up to about 4e33, which still fits a float.
constexpr float kUnknownSum = 1e29f;
} // namespace

// Measures the display form, as that is what gets drawn. The high surrogate carries the width of
// the whole pair and the low one none, so a pair is counted once.
float PaneLayout::fillAdvance(char16_t c)
{
    const QFontMetricsF fm(font_);
    float a;
    if (QChar::isHighSurrogate(c))
        a = float(2 * fm.averageCharWidth()); // a guess for the whole pair
    else if (QChar::isLowSurrogate(c) || c == u'\t')
        a = 0;
    else
        a = float(fm.horizontalAdvance(QChar(displayChar(c))));
    advances_[c] = a;
    return a;
}

// Adds up advances without checking for unknown ones; the caller sees those from the size of the
// result.
float PaneLayout::runSum(const char16_t* s, qsizetype n)
{
    const float* table = advances_.data();
    // Four sums side by side keep the adds from waiting on each other; no branch inside.
    float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        a0 += table[s[i]];
        a1 += table[s[i + 1]];
        a2 += table[s[i + 2]];
        a3 += table[s[i + 3]];
    }
    for (; i < n; ++i)
        a0 += table[s[i]];
    return (a0 + a1) + (a2 + a3);
}

qreal PaneLayout::advanceSum(const char16_t* s, qsizetype n, qreal x)
{
    // Each block is summed from zero in float and then added to the qreal x, so rounding errors do
    // not grow with the length of the line.
    constexpr qsizetype kBlock = 4096; // keeps the float sums exact enough
    if (n > 0 && advances_.empty())
        advances_.assign(65536, kUnknown);
    const QStringView all(s, n);
    qsizetype i = 0;
    while (i < n) {
        qsizetype tab = all.indexOf(QChar(u'\t'), i);
        if (tab < 0)
            tab = n;
        for (qsizetype b = i; b < tab; b += kBlock) {
            const qsizetype m = std::min(kBlock, tab - b);
            float w = runSum(s + b, m);
            // The first pass doubles as the test for unknown characters. Only when it comes out
            // huge are the missing advances filled in and the block summed again, so text with
            // known characters is read once.
            if (w >= kUnknownSum) {
                for (qsizetype k = 0; k < m; ++k)
                    if (advances_[s[b + k]] == kUnknown)
                        fillAdvance(s[b + k]);
                w = runSum(s + b, m);
            }
            x += qreal(w);
        }
        // A tab's width depends on where it stands, so it cannot come from the table; x jumps to
        // the next stop instead.
        if (tab < n)
            x = nextTab(x);
        i = tab + 1;
    }
    return x;
}

qsizetype PaneLayout::chunkCount(qsizetype line) const
{
    // An empty line still has one chunk. A length of 1024 gives 1, 1025 gives 2 and 2500 gives 3.
    const qsizetype len = index_->lineLength(line);
    return len <= kChunk ? 1 : (len + kChunk - 1) / kChunk;
}

qsizetype PaneLayout::chunkStart(qsizetype line, qsizetype j) const
{
    const qsizetype ls = index_->lineStart(line);
    if (j == 0)
        return ls;
    // When a pair lies across the cut, its low half goes to the chunk before, so chunks can differ
    // from kChunk by one character. The check against the line's end comes first because p may
    // equal it, and the last chunk may then be empty.
    qsizetype p = ls + j * kChunk;
    // Never cut a surrogate pair.
    if (p < index_->lineEnd(line) && text_->at(p).isLowSurrogate() && text_->at(p - 1).isHighSurrogate())
        ++p;
    return p;
}

qsizetype PaneLayout::chunkEnd(qsizetype line, qsizetype j) const
{
    return j + 1 < chunkCount(line) ? chunkStart(line, j + 1) : index_->lineEnd(line);
}

qsizetype PaneLayout::chunkOf(qsizetype line, qsizetype offset) const
{
    const qsizetype n = chunkCount(line);
    if (n == 1)
        return 0;
    // The clamp puts the end of a 2048 character line, where the division gives 2, into chunk 1.
    // The step back serves an offset that falls before a start moved past a surrogate pair.
    qsizetype j = std::clamp<qsizetype>((offset - index_->lineStart(line)) / kChunk, 0, n - 1);
    if (j > 0 && offset < chunkStart(line, j))
        --j;
    return j;
}

qreal PaneLayout::chunkX(qsizetype line, qsizetype j)
{
    if (j == 0)
        return 0;
    // Entry k is the x where chunk k starts. The list grows from its last entry without gaps, so
    // asking for a far chunk sums everything between once, and later calls reuse it.
    std::vector<qreal>& cps = checkpoints_[line];
    if (cps.empty())
        cps.push_back(0);
    while (qsizetype(cps.size()) <= j) {
        const qsizetype k = qsizetype(cps.size()) - 1;
        const qsizetype a = chunkStart(line, k), b = chunkStart(line, k + 1);
        cps.push_back(advanceSum(units(*text_) + a, b - a, cps.back()));
    }
    return cps[size_t(j)];
}

qsizetype PaneLayout::chunkAtX(qsizetype line, qreal x)
{
    const qsizetype n = chunkCount(line);
    if (n == 1)
        return 0;
    // Extend the checkpoints until one lies right of x.
    qsizetype j = 1;
    {
        auto it = checkpoints_.find(line);
        if (it != checkpoints_.end()) {
            const auto& cps = it->second;
            // With checkpoints 0, 7000 and 14000, x = 9000 finds the third and gives chunk 1. A
            // negative x finds the first, and the max turns -1 into 0.
            auto up = std::upper_bound(cps.begin(), cps.end(), x);
            if (up != cps.end())
                return std::max<qsizetype>(qsizetype(up - cps.begin()) - 1, 0);
            j = qsizetype(cps.size());
        }
    }
    // None of the known checkpoints lies right of x, so measuring goes on from there and stops at
    // the first that does. The rest of a long line stays unmeasured.
    for (; j < n; ++j)
        if (chunkX(line, j) > x)
            return j - 1;
    return n - 1;
}

PaneLayout::ChunkPtr PaneLayout::chunk(qsizetype line, qsizetype j)
{
    auto it = chunks_.find({line, j});
    if (it != chunks_.end())
        return it->second;
    // The whole cache is dropped at once. Callers hold a ChunkPtr, so a chunk still in use lives
    // on after the clear.
    if (cachedChars_ > kMaxCachedChars) {
        chunks_.clear();
        cachedChars_ = 0;
    }
    ChunkPtr c = buildChunk(line, j);
    // The extra one makes empty chunks count too, so a great many empty lines still reach the
    // limit.
    cachedChars_ += c->end - c->start + 1;
    chunks_.emplace(std::make_pair(line, j), c);
    return c;
}

PaneLayout::ChunkPtr PaneLayout::buildChunk(qsizetype line, qsizetype j)
{
    auto c = std::make_shared<Chunk>();
    c->start = chunkStart(line, j);
    c->end = chunkEnd(line, j);
    // Starts at the checkpoint, not at the endX of the chunk before, so a chunk can be built
    // without laying out its predecessors.
    c->x = chunkX(line, j);
    const char16_t* s = units(*text_);
    qreal x = c->x;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(Qt::LeftToRight);
    for (qsizetype i = c->start; i < c->end;) {
        Piece piece;
        piece.start = i;
        piece.x = x;
        if (s[i] == u'\t') {
            piece.length = 1;
            x = nextTab(x);
            piece.width = x - piece.x;
            ++i;
        } else {
            qsizetype k = i;
            while (k < c->end && s[k] != u'\t')
                ++k;
            piece.length = k - i;
            QString shown(piece.length, Qt::Uninitialized);
            QList<QTextLayout::FormatRange> marks;
            for (qsizetype m = 0; m < piece.length; ++m) {
                const char16_t d = displayChar(s[i + m]);
                shown[m] = QChar(d);
                if (d == s[i + m])
                    continue;
                // Neighbouring marks share one range, so a run of control characters needs a
                // single format.
                if (!marks.isEmpty() && marks.last().start + marks.last().length == m) {
                    ++marks.last().length;
                } else {
                    QTextLayout::FormatRange r;
                    r.start = int(m);
                    r.length = 1;
                    r.format.setForeground(markColor_);
                    marks.append(r);
                }
            }
            piece.layout = std::make_unique<QTextLayout>(shown, font_);
            piece.layout->setTextOption(option);
            piece.layout->setCacheEnabled(true);
            if (!marks.isEmpty())
                piece.layout->setFormats(marks);
            piece.layout->beginLayout();
            // Without wrapping, one line takes the whole piece; the other methods read only
            // lineAt(0).
            piece.layout->createLine();
            piece.layout->endLayout();
            piece.width = piece.layout->lineAt(0).horizontalAdvance();
            x += piece.width;
            i = k;
        }
        c->pieces.push_back(std::move(piece));
    }
    c->endX = x;
    // Only the last chunk's end is the width of the line.
    if (j + 1 == chunkCount(line))
        measuredMax_ = std::max(measuredMax_, c->endX);
    return c;
}

qreal PaneLayout::xOf(qsizetype line, qsizetype offset)
{
    const ChunkPtr c = chunk(line, chunkOf(line, offset));
    for (const Piece& p : c->pieces) {
        // An offset on the border of two pieces is answered by the end of the earlier one.
        if (offset > p.start + p.length)
            continue;
        if (!p.layout)
            return offset == p.start ? p.x : p.x + p.width;
        return p.x + p.layout->lineAt(0).cursorToX(int(offset - p.start));
    }
    // Reached when the chunk has no pieces, as on an empty line.
    return c->endX;
}

qsizetype PaneLayout::offsetAt(qsizetype line, qreal x)
{
    const ChunkPtr c = chunk(line, chunkAtX(line, x));
    for (const Piece& p : c->pieces) {
        if (x >= p.x + p.width)
            continue;
        // The left half of a tab gives the offset before it, the right half the one after.
        if (!p.layout)
            return x < p.x + p.width / 2 ? p.start : p.start + 1;
        return p.start + p.layout->lineAt(0).xToCursor(std::max<qreal>(x - p.x, 0));
    }
    return c->end;
}

bool PaneLayout::knownWidth(qsizetype line, qreal& width) const
{
    if (!index_ || line >= index_->lineCount())
        return false;
    // Looks in the cache only, so a width can become unknown again once the cache has been
    // dropped.
    auto it = chunks_.find({line, chunkCount(line) - 1});
    if (it == chunks_.end())
        return false;
    width = it->second->endX;
    return true;
}

qreal PaneLayout::estimateWidth(qsizetype line)
{
    const qsizetype len = index_->lineLength(line);
    const qsizetype sample = std::min<qsizetype>(len, 64 * 1024);
    const qreal w = advanceSum(units(*text_) + index_->lineStart(line), sample, 0);
    // A line of 131072 characters whose first 65536 measure 400000 is taken as 800000 wide. An
    // empty line returns before the division by its zero sample.
    return sample == len ? w : w * qreal(len) / qreal(sample);
}

void PaneLayout::paintLine(QPainter& painter, qsizetype line, QPointF origin, qreal visX0, qreal visX1,
                           qsizetype selStart, qsizetype selEnd, const Colors& colors)
{
    const qsizetype n = chunkCount(line);
    const qsizetype lineEnd = index_->lineEnd(line);
    // The last line has no break to select. On the others, the selection must cover the position
    // right after the line's text.
    const bool breakSelected = line + 1 < index_->lineCount() && selStart <= lineEnd && selEnd > lineEnd;
    // A short line scrolled out of sight to the left needs no layout at all.
    if (n == 1 && qreal(index_->lineLength(line)) * widest_ + spaceWidth_ < visX0)
        return;
    painter.setPen(colors.text);
    for (qsizetype j = n == 1 ? 0 : chunkAtX(line, visX0); j < n; ++j) {
        // Also ends the measuring: at most one checkpoint at or beyond the right edge is needed.
        if (j > 0 && chunkX(line, j) >= visX1)
            break;
        const ChunkPtr c = chunk(line, j);
        for (const Piece& p : c->pieces) {
            if (p.x + p.width < visX0)
                continue;
            if (p.x >= visX1)
                break;
            // If the selection misses this piece, a is not below b and nothing is highlighted.
            const qsizetype a = std::max(selStart, p.start), b = std::min(selEnd, p.start + p.length);
            if (!p.layout) {
                if (a < b)
                    painter.fillRect(QRectF(origin.x() + p.x, origin.y(), p.width, lineHeight_), colors.highlight);
                continue;
            }
            QList<QTextLayout::FormatRange> sel;
            if (a < b) {
                QTextLayout::FormatRange r;
                r.start = int(a - p.start);
                r.length = int(b - a);
                r.format.setBackground(colors.highlight);
                r.format.setForeground(colors.highlightedText);
                sel.append(r);
            }
            const QTextLine tl = p.layout->lineAt(0);
            // Aligns baselines. If a fallback font makes this piece's ascent 14 against the pane's
            // 12, it is drawn 2 higher.
            p.layout->draw(&painter, QPointF(origin.x() + p.x, origin.y() + ascent_ - tl.ascent()), sel);
        }
        // A selected break shows as a block one space wide after the text, drawn only when the
        // loop gets as far as the last chunk.
        if (j + 1 == n && breakSelected)
            painter.fillRect(QRectF(origin.x() + c->endX, origin.y(), std::max<qreal>(spaceWidth_, 2), lineHeight_),
                             colors.highlight);
    }
}
