/*
 * Checks the rules for sound names and folders in two path styles, Windows and POSIX, on any
 * platform, because both style objects can be asked for directly. A stored name is split into a
 * folder and a file, and the pair is later joined into a stored name again; the tests cover each
 * half and then the round trip. The Windows style folds case and separates with backslashes, the
 * POSIX style keeps case and separates with slashes. The word "not" stands for no sound in both.
 */
#include "platform/PathStyle.h"

#include <gtest/gtest.h>

namespace {
// One stored name and the form each style holds it in; the same input runs through both styles.
struct NameCase {
    const char16_t* stored;
    const char16_t* windowsHeld;
    const char16_t* posixHeld;
};

// The Windows style lower-cases the whole name, full-width letters included, so folding is not
// limited to ASCII. The POSIX style leaves names alone except for the word "not", which it
// recognises in any case and holds in lower case: NOT becomes not, but NOTE.WAV stays NOTE.WAV.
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

// A Windows path is full only with a drive, a colon and a backslash, so c: alone and c:a.wav are
// not. A POSIX path is full when it starts with a slash. Neither style accepts the other's full
// paths, and an empty string is full in neither.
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
    EXPECT_EQ(PathStyle::windows().withSeparator(QStringLiteral("c:\\windows")), QStringLiteral("c:\\windows\\"));
    EXPECT_EQ(PathStyle::windows().withSeparator(QStringLiteral("c:\\")), QStringLiteral("c:\\"));
    EXPECT_EQ(PathStyle::posix().withSeparator(QStringLiteral("/opt/pastrel")), QStringLiteral("/opt/pastrel/"));
    EXPECT_EQ(PathStyle::posix().withSeparator(QStringLiteral("/")), QStringLiteral("/"));
#ifndef Q_OS_WIN
    // Compares addresses: native() must hand out the very same object as posix(), not merely an
    // equal one.
    EXPECT_EQ(&PathStyle::native(), &PathStyle::posix());
    EXPECT_FALSE(PathStyle::native().foldsCase());
#endif
}
} // namespace

namespace {
using Location = PathStyle::SoundLocation;

// A name and the two parts expected from it; an empty file part means no file is chosen.
struct SplitCase {
    const char16_t* name;
    const char16_t* folder;
    const char16_t* file;
};

// Splits every name against the same Windows folder, which the callers pass with its trailing
// separator because the relative part is appended straight to it. On a mismatch the name is
// printed, since the line number is shared by all rows.
void expectSplits(const PathStyle& style, const QString& windowsDir, std::initializer_list<SplitCase> cases)
{
    for (const SplitCase& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const Location got = style.splitSoundName(name, windowsDir);
        EXPECT_EQ(got.folder, QString::fromUtf16(c.folder)) << name.toStdString();
        EXPECT_EQ(got.file, QString::fromUtf16(c.file)) << name.toStdString();
    }
}

TEST(PathStyle, WindowsStyleSplitsSoundNames)
{
    expectSplits(PathStyle::windows(), QStringLiteral(u"C:\\WINDOWS\\"),
                 {
                     // no sound: the media folder below the Windows folder, as it was given
                     {u"not", u"C:\\WINDOWS\\media\\", u""},
                     // full paths: after the last backslash, both parts lower-cased
                     {u"D:\\Sounds\\Ding.WAV", u"d:\\sounds\\", u"ding.wav"},
                     {u"d:\\ding.wav", u"d:\\", u"ding.wav"},
                     {u"d:\\a\\b\\c.wav", u"d:\\a\\b\\", u"c.wav"},
                     // relative: the Windows folder (unchanged) plus the lower-cased folder part
                     {u"media\\Chord.wav", u"C:\\WINDOWS\\media\\", u"chord.wav"},
                     {u"Tada.wav", u"C:\\WINDOWS\\", u"tada.wav"},
                     {u"notify.wav", u"C:\\WINDOWS\\", u"notify.wav"},
                     // a deeper relative name keeps its file with it
                     {u"media\\sub\\x.wav", u"C:\\WINDOWS\\media\\sub\\", u"x.wav"},
                     // a network name is taken whole, as a full path
                     {u"\\\\Server\\Share\\x.wav", u"\\\\server\\share\\", u"x.wav"},
                     // a drive-relative name is not full: below the Windows folder
                     {u"c:x.wav", u"C:\\WINDOWS\\", u"c:x.wav"},
                     {u"c:\\sounds\\", u"c:\\sounds\\", u""},
                 });
}

// The split is at the last slash, and the folder part is kept as text: ../../etc/ is appended
// without being resolved, and a double slash at the start is not collapsed.
TEST(PathStyle, PosixStyleSplitsSoundNames)
{
    expectSplits(PathStyle::posix(), QStringLiteral("/opt/Pastrel/"),
                 {
                     {u"not", u"/opt/Pastrel/media/", u""},
                     {u"/home/U/Sounds/Ding.WAV", u"/home/U/Sounds/", u"Ding.WAV"}, // case kept
                     {u"/ding.wav", u"/", u"ding.wav"},
                     {u"media/chord.wav", u"/opt/Pastrel/media/", u"chord.wav"},
                     {u"Tada.wav", u"/opt/Pastrel/", u"Tada.wav"},
                     {u"../../etc/x.wav", u"/opt/Pastrel/../../etc/", u"x.wav"},
                     {u"//host/x.wav", u"//host/", u"x.wav"},
                     {u"/tmp/", u"/tmp/", u""},
                     {u"back\\slash.wav", u"/opt/Pastrel/", u"back\\slash.wav"}, // a plain character here
                 });
}

TEST(PathStyle, NamesBuiltForStoring)
{
    const struct {
        // A pointer to the shared style object, so rows for both styles can sit in one table.
        const PathStyle* style;
        const char16_t* windowsDir;
        const char16_t* folder;
        const char16_t* file;
        const char16_t* stored;
    } cases[] = {
        // a file directly in the Windows folder is stored bare; the comparison is exact
        {&PathStyle::windows(), u"C:\\WINDOWS\\", u"C:\\WINDOWS\\", u"tada.wav", u"tada.wav"},
        {&PathStyle::windows(), u"C:\\WINDOWS\\", u"c:\\windows\\", u"tada.wav", u"c:\\windows\\tada.wav"},
        {&PathStyle::windows(), u"C:\\WINDOWS\\", u"C:\\WINDOWS\\media\\", u"Chord.wav", u"c:\\windows\\media\\chord.wav"},
        // no file: "not", wherever the folder is
        {&PathStyle::windows(), u"C:\\WINDOWS\\", u"C:\\WINDOWS\\", u"", u"not"},
        {&PathStyle::windows(), u"C:\\WINDOWS\\", u"d:\\x\\", u"", u"not"},
        {&PathStyle::windows(), u"C:\\WINDOWS\\", u"\\\\server\\share\\", u"x.wav", u"\\\\server\\share\\x.wav"},
        {&PathStyle::posix(), u"/opt/p/", u"/opt/p/", u"Tada.wav", u"Tada.wav"},
        {&PathStyle::posix(), u"/opt/p/", u"/opt/p/media/", u"Chord.WAV", u"/opt/p/media/Chord.WAV"},
        {&PathStyle::posix(), u"/opt/p/", u"/", u"", u"not"},
        {&PathStyle::posix(), u"/opt/p/", u"/opt/p/", u"", u"not"},
    };
    for (const auto& c : cases) {
        const Location l{QString::fromUtf16(c.folder), QString::fromUtf16(c.file)};
        EXPECT_EQ(c.style->soundNameFor(l, QString::fromUtf16(c.windowsDir)), QString::fromUtf16(c.stored))
            << l.folder.toStdString() << l.file.toStdString();
    }
}

TEST(PathStyle, StoredNamesComeBackFromAnUntouchedEdit)
{
    // What loading splits, OK builds again: the same file, with a relative name made full.
    const struct {
        const PathStyle* style;
        const char16_t* windowsDir;
        const char16_t* stored;
        const char16_t* again;
    } cases[] = {
        {&PathStyle::windows(), u"c:\\windows\\", u"not", u"not"},
        {&PathStyle::windows(), u"c:\\windows\\", u"tada.wav", u"tada.wav"},
        {&PathStyle::windows(), u"c:\\windows\\", u"media\\chord.wav", u"c:\\windows\\media\\chord.wav"},
        {&PathStyle::windows(), u"c:\\windows\\", u"d:\\s\\x.wav", u"d:\\s\\x.wav"},
        {&PathStyle::windows(), u"c:\\windows\\", u"\\\\server\\share\\x.wav", u"\\\\server\\share\\x.wav"},
        {&PathStyle::posix(), u"/opt/p/", u"media/chord.wav", u"/opt/p/media/chord.wav"},
        {&PathStyle::posix(), u"/opt/p/", u"/home/u/A.wav", u"/home/u/A.wav"},
        {&PathStyle::posix(), u"/opt/p/", u"Tada.wav", u"Tada.wav"},
    };
    for (const auto& c : cases) {
        // The same folder text must go into both calls, because building compares it exactly with
        // what splitting produced.
        const QString dir = QString::fromUtf16(c.windowsDir);
        const Location l = c.style->splitSoundName(QString::fromUtf16(c.stored), dir);
        EXPECT_EQ(c.style->soundNameFor(l, dir), QString::fromUtf16(c.again)) << QString::fromUtf16(c.stored).toStdString();
    }
}

// Folders are held with a trailing separator and shown without it, except at a root, where
// removing it would change the meaning: c: is not a full path. The parent keeps its separator, so
// it can be used as the next folder directly. Going up from a root returns the root, so repeated
// steps up end there.
TEST(PathStyle, FoldersAsListedAndOneLevelUp)
{
    const struct {
        const PathStyle* style;
        const char16_t* folder;
        const char16_t* shown;
        const char16_t* parent;
    } cases[] = {
        {&PathStyle::windows(), u"c:\\windows\\media\\", u"c:\\windows\\media", u"c:\\windows\\"},
        {&PathStyle::windows(), u"c:\\windows\\", u"c:\\windows", u"c:\\"},
        {&PathStyle::windows(), u"c:\\", u"c:\\", u"c:\\"},
        {&PathStyle::posix(), u"/home/u/", u"/home/u", u"/home/"},
        {&PathStyle::posix(), u"/home/", u"/home", u"/"},
        {&PathStyle::posix(), u"/", u"/", u"/"},
    };
    for (const auto& c : cases) {
        const QString folder = QString::fromUtf16(c.folder);
        EXPECT_EQ(c.style->displayFolder(folder), QString::fromUtf16(c.shown)) << folder.toStdString();
        EXPECT_EQ(c.style->parentFolder(folder), QString::fromUtf16(c.parent)) << folder.toStdString();
    }
    // A full path needs no Windows folder to split, and the case rules are those of
    // splitSoundName. The parentheses around Location keep the macro from reading the comma inside
    // the braces as an argument separator.
    EXPECT_EQ(PathStyle::windows().splitFullPath(QStringLiteral(u"C:\\Media\\A.WAV")),
              (Location{QStringLiteral(u"c:\\media\\"), QStringLiteral(u"a.wav")}));
    EXPECT_EQ(PathStyle::posix().splitFullPath(QStringLiteral(u"/Media/A.WAV")),
              (Location{QStringLiteral(u"/Media/"), QStringLiteral(u"A.WAV")}));
}
} // namespace
