#include "platform/audio/WavFile.h"

#include "platform/posix/ByteText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
quint32 le16(const char* p) { return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8; }
quint32 le32(const char* p) { return le16(p) | le16(p + 2) << 16; }

constexpr quint32 kPcm = 1;
constexpr quint32 kFloat = 3;
constexpr quint32 kExtensible = 0xFFFE;
// The tail every WAVE_FORMAT_EXTENSIBLE sub-format GUID shares after its two format bytes.
constexpr char kGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";

struct Fmt {
    quint32 tag = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
};

std::optional<Fmt> readFmt(QByteArrayView chunk)
{
    if (chunk.size() < 16)
        return std::nullopt;
    const char* p = chunk.data();
    Fmt f{le16(p), le16(p + 2), le32(p + 4), le16(p + 12), le16(p + 14)};
    if (f.tag == kExtensible) {
        if (chunk.size() < 40 || std::memcmp(p + 26, kGuidTail, 14) != 0)
            return std::nullopt;
        f.tag = le16(p + 24);
    }
    return f;
}
} // namespace

std::optional<WavSound> ParseWav(QByteArrayView bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size is not trusted: writers that stream leave it at 0 or 0xFFFFFFFF.
    std::optional<Fmt> fmt;
    QByteArrayView data;
    bool haveData = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size() && !(fmt && haveData)) {
        const char* head = bytes.data() + at;
        const qsizetype size = qsizetype(le32(head + 4));
        const qsizetype bodyAt = at + 8;
        const qsizetype left = bytes.size() - bodyAt;
        if (std::memcmp(head, "data", 4) == 0) {
            data = bytes.sliced(bodyAt, std::min(size, left));
            haveData = true;
        } else if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size > left)
                return std::nullopt;
            fmt = readFmt(bytes.sliced(bodyAt, size));
            if (!fmt)
                return std::nullopt;
        }
        if (size > left)
            break;
        at = bodyAt + size + (size & 1);
    }
    if (!fmt || !haveData)
        return std::nullopt;

    const Fmt& f = *fmt;
    if (f.channels < 1 || f.channels > 2 || f.rate < 1000 || f.rate > 192000)
        return std::nullopt;
    QAudioFormat::SampleFormat sample;
    if (f.tag == kPcm && f.bits == 8)
        sample = QAudioFormat::UInt8;
    else if (f.tag == kPcm && f.bits == 16)
        sample = QAudioFormat::Int16;
    else if (f.tag == kPcm && (f.bits == 24 || f.bits == 32))
        sample = QAudioFormat::Int32;
    else if (f.tag == kFloat && f.bits == 32)
        sample = QAudioFormat::Float;
    else
        return std::nullopt; // mu-law, A-law, ADPCM and the rest: no decoder here
    const qsizetype inFrame = qsizetype(f.channels * f.bits / 8);
    if (f.blockAlign != quint32(inFrame))
        return std::nullopt;
    const qsizetype frames = data.size() / inFrame;
    if (frames == 0)
        return std::nullopt;

    WavSound s;
    s.format.setSampleRate(int(f.rate));
    s.format.setChannelCount(int(f.channels));
    s.format.setSampleFormat(sample);
    if (f.bits == 24) {
        // Widened to 32 bits: the low byte zero, the sample's three bytes above it.
        const qsizetype samples = frames * f.channels;
        s.frames.resize(samples * 4);
        char* out = s.frames.data();
        const char* in = data.data();
        for (qsizetype i = 0; i < samples; ++i, in += 3, out += 4) {
            out[0] = 0;
            out[1] = in[0];
            out[2] = in[1];
            out[3] = in[2];
        }
    } else {
        s.frames = data.first(frames * inFrame).toByteArray();
    }
    return s;
}

std::optional<WavSound> ReadWavFile(const QString& path)
{
    // By the name's real bytes, also where they are not UTF-8.
    const QByteArray name = ByteText::encode(path);
    if (name.isEmpty() || name.contains('\0'))
        return std::nullopt;
    // Looked at before opening: opening a FIFO waits for a writer, and opening some devices
    // does something by itself.
    struct stat before{};
    if (::stat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat st{};
    // Still the file we looked at, not something put in its place meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == before.st_dev && st.st_ino == before.st_ino) {
        bytes.resize(qsizetype(std::min<qint64>(st.st_size, kMaxWavFileBytes)));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    return ParseWav(bytes);
}
