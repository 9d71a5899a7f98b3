#include "platform/PlatformError.h"
#include "platform/x11/CompoundText.h"

#include <gtest/gtest.h>

TEST(CompoundText, CharacterSetsAndSegments)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ascii", "plain\ttext\n", QStringLiteral("plain\ttext\n")},
        {"latin1 right half from the start", "caf\xe9", QStringLiteral(u"café")},
        {"jis x 0208 right half", "\x1b$)B\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8", QStringLiteral(u"テキスト")},
        {"jis x 0208 left half, back to ascii", "\x1b$(B%F%-%9%H\x1b(B ok", QStringLiteral(u"テキスト ok")},
        {"half-width kana", "\x1b)I\xb1\xb2\xdd", QStringLiteral(u"ｱｲﾝ")},
        {"utf-8 segment", "a\x1b%G\xe6\x97\xa5\xe6\x9c\xac\x1b%@b", QStringLiteral(u"a日本b")},
        {"utf-8 segment to the end", "\x1b%G\xe2\x82\xac", QStringLiteral(u"€")},
        {"latin1 again after kana", "\x1b)I\xb1\x1b-A\xe9", QStringLiteral(u"ｱé")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCompoundText(c.bytes), c.text) << c.name;
}

TEST(CompoundText, WhatItCannotReadFails)
{
    const QByteArray bad[] = {
        "\x1b$(D\x30\x21",      // a set it does not know (JIS X 0212)
        "\x1b$)B\xa5",          // a double-byte character cut in half
        "\x1b$)B\xa5\x41",      // its second byte in the other half
        "\x1b%G\xff\xfe\x1b%@", // a broken utf-8 segment
        "\x1b",                 // an escape with nothing after it
    };
    for (const QByteArray& b : bad)
        EXPECT_THROW(DecodeCompoundText(b), PlatformError) << b.toHex().toStdString();
}
