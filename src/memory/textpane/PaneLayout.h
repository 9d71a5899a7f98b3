#pragma once

#include "memory/textpane/LineIndex.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

// Geometry and drawing of the pane's lines, one line at a time and only where asked.
// A line is cut into chunks of kChunk characters; a chunk is laid out (QTextLayout) only when
// it is drawn or hit. The x where a later chunk starts comes from a table of character
// advances, summed lazily into checkpoints, so a line of many megabytes costs only what is
// near the viewport. Within a chunk, positions are exact.
class PaneLayout {
public:
    static constexpr qsizetype kChunk = 1024;

    struct Colors {
        QColor text;
        QColor mark; // lone CR and other control characters
        QColor highlight;
        QColor highlightedText;
    };

    PaneLayout();

    void setFont(const QFont& font);
    void setMarkColor(const QColor& c);
    // The text or its index changed: forget everything measured.
    void reset(const QString* text, const LineIndex* index);

    qreal lineHeight() const { return lineHeight_; }
    qreal tabWidth() const { return tabWidth_; }
    qreal spaceWidth() const { return spaceWidth_; }

    // x of offset (inside the line, or its end) from the line's left edge.
    qreal xOf(qsizetype line, qsizetype offset);
    // The offset nearest to x on the line (not yet snapped to a caret stop).
    qsizetype offsetAt(qsizetype line, qreal x);
    // The line's width if it is already known without measuring anything.
    bool knownWidth(qsizetype line, qreal& width) const;
    // A quick guess of the line's width from a sample of its characters.
    qreal estimateWidth(qsizetype line);
    // The widest line measured so far.
    qreal measuredWidth() const { return measuredMax_; }

    // Draws the part of the line within [visX0, visX1) (line coordinates) with its left edge
    // at origin.x and its top at origin.y; [selStart, selEnd) is the selection in the text.
    void paintLine(QPainter& p, qsizetype line, QPointF origin, qreal visX0, qreal visX1,
                   qsizetype selStart, qsizetype selEnd, const Colors& colors);

    // The display form of a character: control characters become visible marks.
    static char16_t displayChar(char16_t c);

private:
    struct Piece {
        qsizetype start = 0; // in the text
        qsizetype length = 0;
        qreal x = 0;
        qreal width = 0;
        std::unique_ptr<QTextLayout> layout; // null for a tab
    };
    struct Chunk {
        qsizetype start = 0;
        qsizetype end = 0;
        qreal x = 0;
        qreal endX = 0;
        std::vector<Piece> pieces;
    };
    using ChunkPtr = std::shared_ptr<const Chunk>;

    qsizetype chunkCount(qsizetype line) const;
    qsizetype chunkStart(qsizetype line, qsizetype j) const;
    qsizetype chunkEnd(qsizetype line, qsizetype j) const;
    qsizetype chunkOf(qsizetype line, qsizetype offset) const;
    // x where chunk j of the line starts (table sums, kept as checkpoints).
    qreal chunkX(qsizetype line, qsizetype j);
    // The last chunk that starts at or left of x.
    qsizetype chunkAtX(qsizetype line, qreal x);
    ChunkPtr chunk(qsizetype line, qsizetype j);
    ChunkPtr buildChunk(qsizetype line, qsizetype j);

    qreal nextTab(qreal x) const;
    float fillAdvance(char16_t c);
    float runSum(const char16_t* s, qsizetype n);
    // x after the characters of s, starting at x.
    qreal advanceSum(const char16_t* s, qsizetype n, qreal x);

    const QString* text_ = nullptr;
    const LineIndex* index_ = nullptr;
    QFont font_;
    QColor markColor_;
    qreal lineHeight_ = 0;
    qreal ascent_ = 0;
    qreal tabWidth_ = 0;
    qreal spaceWidth_ = 0;
    qreal widest_ = 0; // no glyph is wider than this
    qreal measuredMax_ = 0;
    std::vector<float> advances_; // by UTF-16 code unit, huge until asked; empty until the first sum
    std::unordered_map<qsizetype, std::vector<qreal>> checkpoints_; // per line of several chunks
    struct KeyHash {
        size_t operator()(const std::pair<qsizetype, qsizetype>& k) const
        {
            return std::hash<qsizetype>()(k.first * 1000003 + k.second);
        }
    };
    std::unordered_map<std::pair<qsizetype, qsizetype>, ChunkPtr, KeyHash> chunks_;
    qsizetype cachedChars_ = 0;
};
