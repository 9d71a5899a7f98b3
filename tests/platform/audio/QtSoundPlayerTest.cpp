// The Qt player on the private sound server: what it plays is found in the recording of the
// server's null sink, with its length, and what it must not play is not there.
#include "LogCapture.h"
#include "MonitorRecording.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "WavBuilder.h"
#include "platform/audio/QtSoundPlayer.h"
#include "platform/audio/SoundModulePlayer.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class SoundServer : public ::testing::Test {
protected:
    // One recording for all: parec takes a while to get its first samples.
    static void SetUpTestSuite()
    {
        missing = soundServerMissing();
        if (missing.isEmpty()) {
            recording = new MonitorRecording;
            if (!recording->start())
                missing = QStringLiteral("parec records nothing from the sound server");
        }
    }
    static void TearDownTestSuite()
    {
        delete recording;
        recording = nullptr;
    }
    void SetUp() override
    {
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    }
    QString wav(const char* name, const WavSpec& form)
    {
        const QString p = dir.filePath(QString::fromLatin1(name));
        putBytes(p, wavBytes(form));
        return p;
    }
    static WavSpec tone(double seconds, double freq = 440)
    {
        WavSpec s;
        s.seconds = seconds;
        s.freq = freq;
        return s;
    }

    static inline QString missing;
    static inline MonitorRecording* recording = nullptr;
    QTemporaryDir dir;
    MonitorRecording& rec = *recording;
    QtSoundPlayer player;
};
} // namespace

// Each kind is played synchronously: the call returns when its sound has ended, and the
// recording holds the sound for its whole length.
TEST_F(SoundServer, UsualKindsAreHeardForTheirLengthAndTheWaitEndsWithThem)
{
    const struct {
        const char* what;
        WavSpec form;
    } kinds[] = {
        {"8-bit mono 8 kHz", {1, 1, 8000, 8, 0.6}},
        {"16-bit stereo 44.1 kHz", {1, 2, 44100, 16, 0.6}},
        {"16-bit mono 48 kHz", {1, 1, 48000, 16, 0.6}},
        {"24-bit stereo 22 kHz", {1, 2, 22050, 24, 0.6}},
        {"32-bit float mono 11 kHz", {3, 1, 11025, 32, 0.6}},
        {"extensible 16-bit stereo 32 kHz", {0xFFFE, 2, 32000, 16, 0.6, 440, 0.5, 1}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        const QString file = wav("kind.wav", k.form);
        const qint64 asked = rec.now();
        player.play(file, true);
        const qint64 returned = rec.now();
        const qint64 end = rec.recordFor(400);
        EXPECT_NEAR(rec.loudMs(asked, end), 600, 100);
        // Ended as the call returned: nothing sounds after it (beyond the recording's lag),
        // and it did not return long after the end.
        EXPECT_EQ(rec.loudMs(returned + MonitorRecording::ms(100), end), 0);
        EXPECT_LT(MonitorRecording::toMs(returned - rec.lastLoud(asked, end)), 250);
    }
}

// Files that cannot play, and names that are not regular files, give silence and return.
TEST_F(SoundServer, WhatCannotPlayIsSilence)
{
    WavSpec mulaw = tone(0.5);
    mulaw.tag = 7;
    mulaw.bits = 8;
    WavSpec adpcm = tone(0.5);
    adpcm.tag = 0x11;
    adpcm.bits = 8; // frames are only noise to a PCM reader: they must not be played as such
    putBytes(dir.filePath(QStringLiteral("damaged.wav")), wavBytes(tone(0.5)).first(30));
    putBytes(dir.filePath(QStringLiteral("noise.wav")), QByteArray(20000, '\x55'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.wav"))).constData(), 0600), 0);
    const QString names[] = {wav("mulaw.wav", mulaw),
                             wav("adpcm.wav", adpcm),
                             dir.filePath(QStringLiteral("damaged.wav")),
                             dir.filePath(QStringLiteral("noise.wav")),
                             dir.filePath(QStringLiteral("missing.wav")),
                             dir.filePath(QStringLiteral("fifo.wav")),
                             QStringLiteral("/dev/zero"),
                             dir.path(),
                             dir.path() + u'/' + QString(10000, u'x')};
    LogCapture log;
    const qint64 from = rec.now();
    for (const QString& name : names) {
        player.play(name, true);
        player.play(name, false);
    }
    EXPECT_EQ(rec.loudMs(from, rec.recordFor(500)), 0);
    // Each sound that played nothing says so, naming its file: the waited-for requests at
    // least (one queued behind a newer request is dropped unheard).
    const QStringList logged = log.warnings("pastrel.sound");
    EXPECT_LE(logged.size(), 2 * qsizetype(std::size(names)));
    for (const QString& name : names)
        EXPECT_GE(std::count_if(logged.begin(), logged.end(), [&](const QString& l) { return l.endsWith(name); }), 1)
            << name.left(80).toStdString() << ": " << log.dump().substr(0, 2000);
}

// A file that claims gigabytes of sound holds a synchronous play for a bounded time only.
TEST_F(SoundServer, AnEndlessFileHoldsTheWaitOnlySoLong)
{
    QByteArray head = riff(fmtChunk({1, 1, 8000, 8}));
    head += "data";
    put32(head, 0xFFFFFFF0u);
    const QString file = dir.filePath(QStringLiteral("endless.wav"));
    putBytes(file, head);
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), off_t(4) << 30), 0);
    QElapsedTimer held;
    held.start();
    player.play(file, true);
    // Ten seconds of it at most, and the time to reach the server.
    EXPECT_LT(held.elapsed(), 15000);
}

TEST_F(SoundServer, ANewRequestCutsOffTheSoundStillPlaying)
{
    const QString longOne = wav("long.wav", tone(3.0, 330));
    const QString shortOne = wav("short.wav", tone(0.3, 660));
    const qint64 from = rec.now();
    player.play(longOne, false);
    ASSERT_TRUE(waitFor([&] { return rec.loudMs(from, rec.now()) >= 300; }, 5000));
    const qint64 cut = rec.now();
    player.play(shortOne, false);
    const qint64 end = rec.recordFor(1500);
    // The short sound and no more: the long one stopped when it came.
    EXPECT_NEAR(rec.loudMs(cut, end), 300, 120);
    EXPECT_EQ(rec.loudMs(cut + MonitorRecording::ms(700), end), 0);
}

TEST_F(SoundServer, AnAsynchronousRequestReturnsBeforeItsSound)
{
    const QString file = wav("one.wav", tone(1.0));
    const qint64 asked = rec.now();
    player.play(file, false);
    const qint64 returned = rec.now();
    const qint64 end = rec.recordFor(1600);
    EXPECT_EQ(rec.loudMs(asked, returned), 0);
    EXPECT_NEAR(rec.loudMs(returned, end), 1000, 100);
}

// The process ends once the end sound has been awaited; the player's end then stops the sound.
// The wait lasts the sound's length, up to the given bound: so much of it is heard.
TEST_F(SoundServer, ASoundAwaitedBeforeThePlayerEndsIsHeardToItsEndOrTheBound)
{
    const struct {
        double seconds;
        int boundMs;
        int heardMs;
    } cases[] = {{2.0, 5000, 2000}, {4.0, 1500, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QString file = wav("end.wav", tone(c.seconds));
        const qint64 from = rec.now();
        QElapsedTimer waited;
        {
            QtSoundPlayer ending;
            ending.play(file, false);
            waited.start();
            ending.awaitEnd(c.boundMs);
            EXPECT_LT(waited.elapsed(), c.heardMs + 1500);
        }
        const qint64 end = rec.recordFor(1500);
        EXPECT_NEAR(rec.loudMs(from, end), c.heardMs, 150);
    }
}

// The program's player loads the sound back end module with its first sound: that first sound
// is heard whole, whether the module was loaded ahead (prepare) or only by the play itself.
TEST_F(SoundServer, TheFirstSoundOfTheModulePlayerIsHeard)
{
    const QString module = QFileInfo(QStringLiteral(PASTREL_EXE)).path() + u'/' + QString::fromUtf16(kSoundModuleFile);
    ASSERT_TRUE(QFileInfo::exists(module));
    const QString file = wav("first.wav", tone(0.6));
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "loaded by the play");
        SoundModulePlayer first(module);
        if (prepared)
            first.prepare();
        const qint64 asked = rec.now();
        first.play(file, true);
        const qint64 end = rec.recordFor(400);
        EXPECT_NEAR(rec.loudMs(asked, end), 600, 100);
    }
}

// Without a module that loads, every sound is silence, and nothing waits for one.
TEST_F(SoundServer, WithoutTheModuleEverySoundIsSilence)
{
    const QString file = wav("none.wav", tone(0.5));
    putBytes(dir.filePath(QStringLiteral("junk.so")), QByteArray(4096, '\x7f'));
    for (const QString& module : {dir.filePath(QStringLiteral("missing.so")), dir.filePath(QStringLiteral("junk.so"))}) {
        SCOPED_TRACE(module.toStdString());
        LogCapture log;
        SoundModulePlayer none(module);
        none.prepare();
        const qint64 from = rec.now();
        QElapsedTimer held;
        held.start();
        none.play(file, true);
        none.play(file, false);
        none.awaitEnd(5000);
        EXPECT_LT(held.elapsed(), 500);
        EXPECT_EQ(rec.loudMs(from, rec.recordFor(700)), 0);
        // Once, when the first sound asked for it.
        const QStringList logged = log.warnings("pastrel.sound");
        ASSERT_EQ(logged.size(), 1) << log.dump();
        EXPECT_TRUE(logged[0].contains(module)) << log.dump();
    }
}
