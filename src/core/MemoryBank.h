#pragma once

#include "picture/Picture.h"
#include "platform/ClipFormat.h"
#include "platform/FileSystem.h"

#include <QString>
#include <array>
#include <optional>

// Nine memories for each format. Memory n (1..9) of a format; there is no memory 0.
class MemoryBank {
public:
    static constexpr int kCount = 9;
    using Stamp = std::optional<FileSystem::FileStamp>;

    const QString& text(int n) const { return text_.at(n - 1); }
    void setText(int n, const QString& t)
    {
        text_.at(n - 1) = t;
        changed(kText, n);
    }
    const Picture& bitmap(int n) const { return bitmap_.at(n - 1); }
    void setBitmap(int n, const Picture& p)
    {
        bitmap_.at(n - 1) = p;
        changed(kBitmap, n);
    }
    const Picture& metafile(int n) const { return metafile_.at(n - 1); }
    void setMetafile(int n, const Picture& p)
    {
        metafile_.at(n - 1) = p;
        changed(kMetafile, n);
    }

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

    // The file a memory was loaded from, as it was then, for as long as the memory has not
    // changed since: such a memory keeps its file as it is. Every setter drops it.
    const Stamp& loadedFrom(ClipFormat f, int n) const { return stamps_.at(f).at(n - 1); }
    void setLoadedFrom(ClipFormat f, int n, const Stamp& stamp) { stamps_.at(f).at(n - 1) = stamp; }

    // A file that was there at start but could not be read (n 0: the clipboard's file of the
    // format). It is the user's data all the same, so it stays as it is until the memory is
    // filled or emptied; every setter drops the mark.
    bool fileUnread(ClipFormat f, int n) const { return unread_.at(f).at(n); }
    void setFileUnread(ClipFormat f, int n) { unread_.at(f).at(n) = true; }

private:
    void changed(ClipFormat f, int n)
    {
        stamps_.at(f).at(n - 1).reset();
        unread_.at(f).at(n) = false;
    }

    std::array<QString, kCount> text_;
    std::array<Picture, kCount> bitmap_;
    std::array<Picture, kCount> metafile_;
    std::array<std::array<Stamp, kCount>, 3> stamps_;
    std::array<std::array<bool, kCount + 1>, 3> unread_{};
};
