/*
 * Builds a WAV image in memory from a WavSpec: toneFrames() makes the samples, fmtChunk()
 * describes them, dataChunk() wraps them and riff() adds the outer header. wavBytes() chains the
 * four, and a test can call them singly to change one part. Numbers go through put16() and
 * put32(), low byte first.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <cstdint>

// WAV images for tests, written byte by byte so a test can also damage them.
struct WavSpec {
    uint16_t tag = 1; // 1 PCM, 3 float, 7 mu-law, 2 and 0x11 ADPCM, 0xFFFE extensible
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    double seconds = 0.5;
    double freq = 440.0;
    double gain = 0.5;
    uint16_t subTag = 1; // the real format of an extensible header
};

inline void put16(QByteArray& b, uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void put32(QByteArray& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Interleaved frames of a sine in the sample form of s (the same value on every channel).
inline QByteArray toneFrames(const WavSpec& s)
{
    QByteArray out;
    // The defaults give 0.5 * 22050 = 11025 frames.
    const long frames = std::lround(s.seconds * s.rate);
    for (long i = 0; i < frames; ++i) {
        const double v = s.gain * std::sin(2 * M_PI * s.freq * double(i) / s.rate);
        for (int c = 0; c < s.channels; ++c) {
            const uint16_t form = s.tag == 0xFFFE ? s.subTag : s.tag;
            // Float samples take 4 bytes whatever bits says, so bits must be 32 for the block
            // align in fmtChunk() to match.
            if (form == 3) {
                const float f = float(v);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                put32(out, u);
            } else if (s.bits == 8) {
                // 8-bit samples are unsigned around 128: a gain of 1 spans 1 to 255.
                out.append(char(uint8_t(std::lround(128 + v * 127))));
            } else if (s.bits == 16) {
                put16(out, uint16_t(int16_t(std::lround(v * 32767))));
            } else if (s.bits == 24) {
                const int32_t x = int32_t(std::lround(v * 8388607));
                out.append(char(x & 0xFF));
                out.append(char((x >> 8) & 0xFF));
                out.append(char((x >> 16) & 0xFF));
            } else {
                put32(out, uint32_t(int32_t(std::lround(v * 2147483647.0))));
            }
        }
    }
    return out;
}

inline QByteArray fmtChunk(const WavSpec& s)
{
    QByteArray f;
    const uint16_t align = uint16_t(s.channels * s.bits / 8);
    const bool ext = s.tag == 0xFFFE;
    f.append("fmt ");
    // The extensible form adds 24 bytes: a 2-byte length and the 22 bytes it announces.
    put32(f, ext ? 40 : 16);
    put16(f, s.tag);
    put16(f, s.channels);
    put32(f, s.rate);
    put32(f, s.rate * align);
    put16(f, align);
    put16(f, s.bits);
    if (ext) {
        put16(f, 22);
        put16(f, s.bits);
        put32(f, s.channels == 2 ? 3 : 4);
        put16(f, s.subTag);
        // The length is given because the bytes contain zeros, which would end a plain C string.
        f.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return f;
}

inline QByteArray dataChunk(const QByteArray& frames)
{
    QByteArray d("data");
    put32(d, uint32_t(frames.size()));
    d += frames;
    // Chunks start at even offsets; the pad byte is not in the size: 3 bytes of frames give size 3
    // in a 12-byte chunk.
    if (frames.size() & 1)
        d.append('\0');
    return d;
}

inline QByteArray riff(const QByteArray& chunks)
{
    QByteArray w("RIFF");
    // Counts "WAVE" and the chunks, but not "RIFF" or this field.
    put32(w, uint32_t(4 + chunks.size()));
    w.append("WAVE");
    return w + chunks;
}

inline QByteArray wavBytes(const WavSpec& s) { return riff(fmtChunk(s) + dataChunk(toneFrames(s))); }
