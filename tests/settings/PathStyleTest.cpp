/*
 * Runs the Windows and POSIX path rules side by side, whatever platform the tests are built on.
 * Both styles get the same texts, and the tables show where they part: in the case of held sound
 * names, in what counts as a full path and in the separator. Outside Windows the native style must
 * be the POSIX one.
 */
#include "platform/PathStyle.h"

#include <gtest/gtest.h>

namespace {
struct NameCase {
    const char16_t* stored;
    const char16_t* windowsHeld;
    const char16_t* posixHeld;
};

// The Windows style lowers the whole name, full-width letters included; the POSIX style keeps it,
// except that the word "not" is lowered in both. Neither changes the separators.
TEST(PathStyle, SoundNamesAsHeld)
{
    const NameCase cases[] = {
        {u"not", u"not", u"not"},
        {u"NOT", u"not", u"not"},
        {u"Not", u"not", u"not"},
        {u"nothing.wav", u"nothing.wav", u"nothing.wav"},       // only the whole word is no sound
        {u"NOTE.WAV", u"note.wav", u"NOTE.WAV"},
        {u"C:\\Sounds\\Ding.WAV", u"c:\\sounds\\ding.wav", u"C:\\Sounds\\Ding.WAV"},
        {u"/home/u/Sounds/Ding.wav", u"/home/u/sounds/ding.wav", u"/home/u/Sounds/Ding.wav"},
        {u"Media\\Chord.wav", u"media\\chord.wav", u"Media\\Chord.wav"},
        {u"ＡＢＣ.wav", u"ａｂｃ.wav", u"ＡＢＣ.wav"},
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromUtf16(c.stored);
        EXPECT_EQ(PathStyle::windows().heldSoundName(stored), QString::fromUtf16(c.windowsHeld)) << stored.toStdString();
        EXPECT_EQ(PathStyle::posix().heldSoundName(stored), QString::fromUtf16(c.posixHeld)) << stored.toStdString();
    }
}

// A Windows path is full only with drive, colon and backslash together, a POSIX path only with a
// leading slash, so neither style accepts the other's full paths.
TEST(PathStyle, FullPaths)
{
    const struct {
        const char16_t* path;
        bool windowsFull;
        bool posixFull;
    } cases[] = {
        {u"c:\\windows\\media\\chord.wav", true, false},
        {u"D:\\a.wav", true, false},
        {u"c:", false, false},
        {u"c:a.wav", false, false},       // drive-relative is not full
        {u"media\\chord.wav", false, false},
        {u"chord.wav", false, false},
        {u"/usr/share/sounds/a.wav", false, true},
        {u"media/chord.wav", false, false},
        {u"", false, false},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf16(c.path);
        EXPECT_EQ(PathStyle::windows().isFullPath(p), c.windowsFull) << p.toStdString();
        EXPECT_EQ(PathStyle::posix().isFullPath(p), c.posixFull) << p.toStdString();
    }
}

TEST(PathStyle, SeparatorsAndTheNativeStyle)
{
    // A separator is added only where the path does not already end in one, so a root such as
    // "c:\" is not doubled.
    EXPECT_EQ(PathStyle::windows().withSeparator(QStringLiteral("c:\\windows")), QStringLiteral("c:\\windows\\"));
    EXPECT_EQ(PathStyle::windows().withSeparator(QStringLiteral("c:\\")), QStringLiteral("c:\\"));
    EXPECT_EQ(PathStyle::posix().withSeparator(QStringLiteral("/opt/pastrel")), QStringLiteral("/opt/pastrel/"));
    EXPECT_EQ(PathStyle::posix().withSeparator(QStringLiteral("/")), QStringLiteral("/"));
#ifndef Q_OS_WIN
    // Addresses are compared: native() must return the same object as posix(), not an equal one.
    EXPECT_EQ(&PathStyle::native(), &PathStyle::posix());
    EXPECT_FALSE(PathStyle::native().foldsCase());
#endif
}
} // namespace
