/*
 * Keeps the memories in three separate arrays, one for each format, so the same number can hold a
 * text, a bitmap and a metafile at once. The calls that take a format choose the array and go
 * through the plain accessors.
 */
#pragma once

#include "platform/ClipFormat.h"
#include "platform/Picture.h"

#include <QString>
#include <array>

// Nine memories for each format. Memory n (1..9) of a format; there is no memory 0.
class MemoryBank {
public:
    static constexpr int kCount = 9;

    // Memory 1 is at index 0. at() throws std::out_of_range for a wrong number: 0 becomes a huge
    // index, 10 becomes 9.
    const QString& text(int n) const { return text_.at(n - 1); }
    void setText(int n, const QString& t) { text_.at(n - 1) = t; }
    const Picture& bitmap(int n) const { return bitmap_.at(n - 1); }
    void setBitmap(int n, const Picture& p) { bitmap_.at(n - 1) = p; }
    const Picture& metafile(int n) const { return metafile_.at(n - 1); }
    void setMetafile(int n, const Picture& p) { metafile_.at(n - 1) = p; }

    // Everything but kBitmap goes to the metafiles, so kText must be sorted out beforehand, as
    // clear does.
    const Picture& picture(ClipFormat f, int n) const { return f == kBitmap ? bitmap(n) : metafile(n); }
    void setPicture(ClipFormat f, int n, const Picture& p)
    {
        if (f == kBitmap)
            setBitmap(n, p);
        else
            setMetafile(n, p);
    }

    bool isEmpty(ClipFormat f, int n) const
    {
        switch (f) {
        case kText: return text(n).isEmpty();
        case kBitmap: return bitmap(n).isEmpty();
        case kMetafile: return metafile(n).isEmpty();
        }
        return true;
    }
    void clear(ClipFormat f, int n)
    {
        if (f == kText)
            setText(n, QString());
        else
            setPicture(f, n, Picture());
    }

private:
    std::array<QString, kCount> text_;
    std::array<Picture, kCount> bitmap_;
    std::array<Picture, kCount> metafile_;
};
