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
    std::optional<QString> text;
    Picture bitmap;
    Picture metafile;
    int setCalls = 0;

    bool ClipboardHasFormat(int f) override
    {
        check();
        switch (f) {
        case 1: return text.has_value();
        case 2: return !bitmap.isEmpty();
        case 3: return !metafile.isEmpty();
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
    Picture ClipboardGetPicture(int f) override
    {
        check();
        if (badPicture && ClipboardHasFormat(f))
            throw PlatformError(QStringLiteral(u"画像を読み込めません。"));
        return f == 2 ? bitmap : metafile;
    }
    void ClipboardSetPicture(const Picture& p, int f) override
    {
        check();
        ++setCalls;
        (f == 2 ? bitmap : metafile) = p;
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
