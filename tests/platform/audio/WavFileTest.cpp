// Reading WAV files for playback: the usual PCM kinds come out as frames the device plays;
// compressed, damaged and hostile files are no sound; only regular files are opened.
#include "TestFiles.h"
#include "WavBuilder.h"
#include "platform/audio/WavFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Playable {
    const char* what;
    WavSpec wav;
    QAudioFormat::SampleFormat sample;
    // Differs from the file's own width for 24-bit samples: QAudioFormat has no such format, so
    // they come out as Int32 with 4 bytes each.
    int bytesPerSample; // as the device gets them
};
} // namespace

TEST(WavFile, UsualKindsPlay)
{
    // The specs begin with format tag, channels, rate and bits. Tag 1 is PCM, 3 is float, and
    // 0xFFFE is the extensible form, whose real tag is the last value given.
    const Playable cases[] = {
        {"8-bit mono 8 kHz", {1, 1, 8000, 8}, QAudioFormat::UInt8, 1},
        {"8-bit stereo 11 kHz", {1, 2, 11025, 8}, QAudioFormat::UInt8, 1},
        {"16-bit mono 22 kHz", {1, 1, 22050, 16}, QAudioFormat::Int16, 2},
        {"16-bit stereo 44.1 kHz", {1, 2, 44100, 16}, QAudioFormat::Int16, 2},
        {"16-bit stereo 48 kHz", {1, 2, 48000, 16}, QAudioFormat::Int16, 2},
        {"24-bit stereo 48 kHz", {1, 2, 48000, 24}, QAudioFormat::Int32, 4},
        {"32-bit float mono", {3, 1, 44100, 32}, QAudioFormat::Float, 4},
        {"extensible 16-bit stereo", {0xFFFE, 2, 44100, 16, 0.5, 440, 0.5, 1}, QAudioFormat::Int16, 2},
    };
    for (const Playable& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<WavSound> s = ParseWav(wavBytes(c.wav));
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->format.sampleRate(), int(c.wav.rate));
        EXPECT_EQ(s->format.channelCount(), c.wav.channels);
        EXPECT_EQ(s->format.sampleFormat(), c.sample);
        // For the extensible case this is 0.5 s * 44100 = 22050 frames, and with 2 channels of 2
        // bytes each 88200 bytes.
        const qsizetype frames = std::lround(c.wav.seconds * c.wav.rate);
        EXPECT_EQ(s->frames.size(), frames * c.wav.channels * c.bytesPerSample);
        // Rounding to whole frames shifts the length by half a frame at most, which is 62.5 us at
        // 8000 Hz, so 200 us is enough slack.
        EXPECT_NEAR(double(s->durationUs()), c.wav.seconds * 1e6, 200);
    }
}

TEST(WavFile, TwentyFourBitSamplesAreWidenedInPlace)
{
    WavSpec wav{1, 1, 8000, 24, 0.0};
    // Three little-endian samples: 0x030201, the largest value 0x7FFFFF and the smallest 0x800000.
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    const QByteArray frames("\x01\x02\x03\xFF\xFF\x7F\x00\x00\x80", 9);
    const std::optional<WavSound> s = ParseWav(riff(fmtChunk(wav) + dataChunk(frames)));
    ASSERT_TRUE(s.has_value());
    // Each sample gets a zero as its new low byte, so 0x030201 becomes 0x03020100. Scale and sign
    // are kept: the extremes become 0x7FFFFF00 and 0x80000000.
    EXPECT_EQ(s->frames, QByteArray("\x00\x01\x02\x03\x00\xFF\xFF\x7F\x00\x00\x00\x80", 12));
}

TEST(WavFile, ChunksAreFoundWhereverTheyLie)
{
    WavSpec wav{1, 1, 8000, 8, 0.0};
    const QByteArray frames("\x10\x20\x30", 3);
    // The size field says 3 although 4 bytes follow, since a chunk's size leaves out its padding.
    // A parser that skipped only 3 would look for the next chunk one byte too early.
    QByteArray odd("LIST");
    put32(odd, 3);
    odd.append("abc\0", 4); // an odd chunk is padded to even
    struct Layout {
        const char* what;
        QByteArray bytes;
    } layouts[] = {
        {"other chunks first, odd-sized", riff(odd + fmtChunk(wav) + odd + dataChunk(frames))},
        {"data before fmt", riff(dataChunk(frames) + fmtChunk(wav))},
        {"RIFF size of a streaming writer", [&] {
             QByteArray b = riff(fmtChunk(wav) + dataChunk(frames));
             // Bytes 4 to 7 hold the RIFF size. A writer that streams cannot know it in advance,
             // so the chunks must be found without relying on it.
             b.replace(4, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
             return b;
         }()},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        const std::optional<WavSound> s = ParseWav(l.bytes);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->frames, frames);
    }
}

TEST(WavFile, ADataChunkCutShortPlaysTheWholeFramesThereAre)
{
    WavSpec wav{1, 2, 8000, 16, 0.0};
    QByteArray b = riff(fmtChunk(wav) + dataChunk(QByteArray(400, '\x01')));
    b.chop(203); // half a frame of the last one left
    const std::optional<WavSound> s = ParseWav(b);
    ASSERT_TRUE(s.has_value());
    // Of the 400 data bytes 197 remain, while the chunk header still claims 400. At 4 bytes a
    // frame that is 49 whole frames, or 196 bytes, and the odd byte is dropped.
    EXPECT_EQ(s->frames.size(), 196);
}

TEST(WavFile, WhatCannotPlayIsNoSound)
{
    const QByteArray good = wavBytes({1, 1, 8000, 16, 0.1});
    // The data chunk is present and filled, so a refusal can come only from the format.
    auto withFmt = [](WavSpec s) { return riff(fmtChunk(s) + dataChunk(QByteArray(64, '\x10'))); };
    // Overwrites as many bytes as it is given, so the file keeps its length and all later offsets
    // stay valid.
    auto damaged = [&](int at, const QByteArray& with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    // The offsets follow the layout: 12 bytes of RIFF header, 8 of chunk header, then the fmt
    // body. So 12 + 8 + 10 ends inside that body, and 12 + 8 + 12 is its block size, set to 7
    // where 16-bit mono needs 2.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", damaged(0, "RIFX")},
        {"not WAVE", damaged(8, "AVI ")},
        {"header only", good.first(12)},
        {"fmt cut short", good.first(12 + 8 + 10)},
        {"no data chunk", riff(fmtChunk({1, 1, 8000, 16}))},
        {"no fmt chunk", riff(dataChunk(QByteArray(64, '\x10')))},
        {"fmt too small", [] {
             // A body of 8 bytes, where even the plain PCM form of fmt takes 16.
             QByteArray f("fmt ");
             put32(f, 8);
             f.append(QByteArray(8, '\x01'));
             return riff(f + dataChunk(QByteArray(64, '\x10')));
         }()},
        {"no frames", riff(fmtChunk({1, 1, 8000, 16}) + dataChunk({}))},
        {"mu-law", withFmt({7, 1, 8000, 8})},
        {"A-law", withFmt({6, 1, 8000, 8})},
        {"MS ADPCM", withFmt({2, 1, 8000, 4})},
        {"IMA ADPCM", withFmt({0x11, 1, 8000, 4})},
        {"extensible mu-law", withFmt({0xFFFE, 1, 8000, 8, 0.5, 440, 0.5, 7})},
        {"12-bit PCM", withFmt({1, 1, 8000, 12})},
        {"64-bit float", withFmt({3, 1, 8000, 64})},
        {"no channels", withFmt({1, 0, 8000, 16})},
        {"six channels", withFmt({1, 6, 8000, 16})},
        {"rate zero", withFmt({1, 1, 0, 16})},
        {"rate of four million", withFmt({1, 1, 4'000'000, 16})},
        {"block size that does not match", damaged(12 + 8 + 12, QByteArray("\x07\x00", 2))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseWav(c.bytes).has_value()) << c.what;
}

class WavFiles : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(WavFiles, ARegularFileAndALinkToOnePlay)
{
    const QByteArray bytes = wavBytes({1, 2, 44100, 16, 0.2});
    putBytes(path("a.wav"), bytes);
    ASSERT_EQ(::symlink(QFile::encodeName(path("a.wav")).constData(), QFile::encodeName(path("link.wav")).constData()), 0);
    for (const char* name : {"a.wav", "link.wav"}) {
        const std::optional<WavSound> s = ReadWavFile(path(name));
        ASSERT_TRUE(s.has_value()) << name;
        // The header of a plain PCM file takes 12 + 24 + 8 = 44 bytes, and 16-bit samples pass
        // through unchanged, so the frames equal the rest of the file.
        EXPECT_EQ(s->frames, bytes.mid(44));
    }
}

// A FIFO would block an open for reading until a writer comes, and a device would stream
// forever: neither may be opened. Each read runs aside, so a regression fails instead of
// hanging the suite.
TEST_F(WavFiles, OnlyRegularFilesAreOpened)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.wav")).constData(), 0600), 0);
    QDir().mkpath(path("folder.wav"));
    const QString longName = dir.path() + u'/' + QString(10000, u'a') + QStringLiteral(".wav");
    // The long name exceeds the 255 bytes Linux file systems usually allow for one name. The last
    // entry reaches the same FIFO by a detour through the parent folder.
    const QString names[] = {path("fifo.wav"), QStringLiteral("/dev/zero"), QStringLiteral("/dev/null"),
                             path("folder.wav"), path("missing.wav"), longName, QString(),
                             dir.path() + QStringLiteral("/../") + QFileInfo(dir.path()).fileName() + QStringLiteral("/fifo.wav")};
    for (const QString& name : names) {
        // The async policy forces a thread. A deferred call would not start by itself, and
        // wait_for would report it as deferred, which counts as blocked below.
        auto read = std::async(std::launch::async, [name] { return ReadWavFile(name); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "blocked on " << name.left(80).toStdString();
            // Let the stuck open go, so the test can end.
            const int fd = ::open(QFile::encodeName(path("fifo.wav")).constData(), O_WRONLY | O_NONBLOCK);
            read.wait();
            // With O_NONBLOCK, opening a FIFO for writing fails at once if nobody has it open for
            // reading, so there may be no descriptor to close.
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        EXPECT_FALSE(read.get().has_value()) << name.left(80).toStdString();
    }
}

TEST_F(WavFiles, AHugeFileIsReadOnlyAsFarAsTheLimit)
{
    // A valid header before 4 GB of nothing (sparse, so it costs no disk).
    QByteArray head = riff(fmtChunk({1, 2, 44100, 16}));
    // The chunk header is put together by hand because it must claim almost 4 GB that are never
    // held in memory.
    head += "data";
    put32(head, 0xFFFFFFF0u);
    putBytes(path("huge.wav"), head);
    // Truncating to a greater length extends the file with a hole. The cast comes before the
    // shift, since 4 << 30 does not fit an int.
    ASSERT_EQ(::truncate(QFile::encodeName(path("huge.wav")).constData(), off_t(4) << 30), 0);
    const std::optional<WavSound> s = ReadWavFile(path("huge.wav"));
    ASSERT_TRUE(s.has_value());
    EXPECT_LE(s->frames.size(), kMaxWavFileBytes);
    // The lower bound shows that reading went up to the limit and did not give up early. The slack
    // of 64 covers the 44 header bytes and up to 3 bytes of an incomplete frame.
    EXPECT_GT(s->frames.size(), kMaxWavFileBytes - 64);
}
