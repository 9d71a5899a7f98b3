#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The sound of a WAV file as the device takes it: frames in one of the sample forms the device
// plays (24-bit samples widened to 32), with their rate and channel count.
struct WavSound {
    QAudioFormat format;
    QByteArray frames;
    qint64 durationUs() const
    {
        return format.bytesPerFrame() > 0 ? qint64(frames.size() / format.bytesPerFrame()) * 1'000'000 / format.sampleRate() : 0;
    }
};

// More than an event sound ever needs; a larger file plays its beginning.
inline constexpr qint64 kMaxWavFileBytes = 64 * 1024 * 1024;

// The sound of a RIFF WAVE image: PCM of 8, 16, 24 or 32 bits or 32-bit float, one or two
// channels. None for anything else: not a WAV, damaged headers, compressed forms (mu-law,
// ADPCM), no frames. A data chunk cut short plays the frames that are there.
std::optional<WavSound> ParseWav(QByteArrayView bytes);

// The sound of the file at path (ByteText form: a name that is not UTF-8 opens its file by
// its bytes). Only a regular file is opened (links followed): a FIFO, a
// device or a folder is refused without opening it, so it can neither block nor stream forever.
// At most kMaxWavFileBytes are read.
std::optional<WavSound> ReadWavFile(const QString& path);
