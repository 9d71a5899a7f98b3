// Event sounds through the player port: which name reaches the player, and when nothing does.
#include "RecordingSoundPlayer.h"
#include "core/AppState.h"
#include "sound/SoundEvents.h"

#include <gtest/gtest.h>

namespace {
AppState stateWithSounds()
{
    AppState s;
    // The folder ends in '/', as names are joined straight to it: ding.wav becomes
    // /opt/pastrel/ding.wav.
    s.folders.WindowsDir = QStringLiteral("/opt/pastrel/");
    return s;
}
} // namespace

TEST(SoundEvents, NamesResolveBelowTheProgramFolderUnlessFull)
{
    const AppState s = stateWithSounds();
    const struct {
        const char16_t* name;
        // The recording player marks a waiting call by adding " (wait)" to the path, so the flag
        // is checked along with the name.
        bool wait;
        const char16_t* played;
    } cases[] = {
        {u"media/chord.wav", false, u"/opt/pastrel/media/chord.wav"},
        {u"ding.wav", false, u"/opt/pastrel/ding.wav"},
        {u"/home/u/Sounds/Ding.WAV", false, u"/home/u/Sounds/Ding.WAV"}, // case kept on POSIX
        {u"ding.wav", true, u"/opt/pastrel/ding.wav (wait)"},
    };
    for (const auto& c : cases) {
        // A fresh player for each case, so the list holds this call alone.
        RecordingSoundPlayer player;
        PlaySoundFile(player, s.folders, QString::fromUtf16(c.name), c.wait);
        EXPECT_EQ(player.played, QStringList{QString::fromUtf16(c.played)}) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(SoundEvents, EventSoundsFollowTheSwitchAndTheWordNot)
{
    const struct {
        const char16_t* file;
        bool soundSwitch;
        const char16_t* played; // nullptr: nothing
    } cases[] = {
        {u"start.wav", true, u"/opt/pastrel/start.wav"},
        {u"start.wav", false, nullptr},
        {u"not", true, nullptr},
        {u"nothing.wav", true, u"/opt/pastrel/nothing.wav"}, // only the whole word is no sound
        {u"not.wav", true, u"/opt/pastrel/not.wav"},
    };
    for (const auto& c : cases) {
        AppState s = stateWithSounds();
        s.SoundSwitch = c.soundSwitch;
        s.soundEvents[kProgEnd].file = QString::fromUtf16(c.file);
        RecordingSoundPlayer player;
        PlayEventSound(player, s, kProgEnd);
        // No sound means an empty list, so a call to the player with an empty name would fail here
        // too.
        EXPECT_EQ(player.played, c.played ? QStringList{QString::fromUtf16(c.played)} : QStringList{})
            << QString::fromUtf16(c.file).toStdString() << " switch " << c.soundSwitch;
    }
}

// Nothing but the folder is set, so this also needs the sound switch to be on by default.
TEST(SoundEvents, DefaultsPlayOnlyForPrinting)
{
    const AppState s = stateWithSounds();
    RecordingSoundPlayer player;
    // All four events share one player, which records in call order. Four calls leave two entries,
    // so two of the events have no sound until the user sets one, and chord.wav must come before
    // tada.wav.
    for (int i : {kProgStart, kProgEnd, kPrintStop, kPrintEnd})
        PlayEventSound(player, s, i);
    EXPECT_EQ(player.played, (QStringList{QStringLiteral("/opt/pastrel/media/chord.wav"), QStringLiteral("/opt/pastrel/media/tada.wav")}));
}
