/*
 * Holds clipboard contents in plain fields that a test can set and read directly, while code under
 * test goes through the ClipboardService overrides. Text, bitmap and metafile sit side by side, so
 * setting one leaves the others in place. The failure switches are tested before any change, so a
 * failed set or clear alters nothing.
 */
#pragma once

#include "platform/ClipboardService.h"
#include "platform/PlatformError.h"

#include <QString>
#include <new>
#include <optional>

// A clipboard in memory. refuse = true makes every call fail, as when another program
// holds the clipboard open; outOfMemory makes every call fail as an allocation does;
// badPicture makes reading a picture fail.
class FakeClipboard : public ClipboardService {
public:
    bool refuse = false;
    bool outOfMemory = false;
    bool badPicture = false;
    bool secret = false;
    // Unset means no text; an empty string still counts as text in ClipboardHasFormat, though
    // ClipboardGetText returns an empty string either way.
    std::optional<QString> text;
    Picture bitmap;
    Picture metafile;
    // Counts text and picture sets that got past check(); clears are not counted.
    int setCalls = 0;

    bool ClipboardHasFormat(ClipFormat f) override
    {
        check();
        switch (f) {
        case kText: return text.has_value();
        case kBitmap: return !bitmap.isEmpty();
        case kMetafile: return !metafile.isEmpty();
        }
        return false;
    }
    QString ClipboardGetText() override
    {
        check();
        return text.value_or(QString());
    }
    void ClipboardSetText(const QString& t) override
    {
        check();
        ++setCalls;
        text = t;
        secret = false;
    }
    Picture ClipboardGetPicture(ClipFormat f) override
    {
        check();
        // When the format is not held, badPicture has no effect.
        if (badPicture && ClipboardHasFormat(f))
            throw PlatformError(QStringLiteral(u"画像を読み込めません。"));
        return f == kBitmap ? bitmap : metafile;
    }
    void ClipboardSetPicture(const Picture& p, ClipFormat f) override
    {
        check();
        ++setCalls;
        (f == kBitmap ? bitmap : metafile) = p;
    }
    void ClipboardClear() override
    {
        check();
        text.reset();
        bitmap = Picture();
        metafile = Picture();
        secret = false;
    }
    bool ClipboardTextIsSecret() override { return secret; }

private:
    void check() const
    {
        if (refuse)
            throw PlatformError(QStringLiteral(u"クリップボードを開けません。"));
        if (outOfMemory)
            throw std::bad_alloc();
    }
};
