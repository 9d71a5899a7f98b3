// File names that are not UTF-8: every byte string survives the way through text, and a WAV
// file by such a name is read by its real bytes.
#include "WavBuilder.h"
#include "platform/audio/WavFile.h"
#include "platform/posix/ByteText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {
TEST(ByteText, EveryByteStringComesBackAndUtf8ReadsAsEver)
{
    // Every one- and two-byte string, then the forms a strict reader must refuse.
    QList<QByteArray> samples;
    for (int a = 1; a < 256; ++a) {
        samples << QByteArray(1, char(a));
        for (int b = 1; b < 256; ++b)
            samples << (QByteArray(1, char(a)) + char(b));
    }
    samples << "\xC0\xAF" << "\xE0\x80\xAF" << "\xED\xA0\x80" << "\xED\xBF\xBF" << "\xF4\x90\x80\x80"
            << "\xF0\x9F\x8E" << "\xF8\x88\x80\x80\x80" << "\xE3\x81" << "a\xE3\x81\x82" "b";
    for (const QByteArray& bytes : samples)
        ASSERT_EQ(ByteText::encode(ByteText::decode(bytes)), bytes) << bytes.toHex().toStdString();

    struct Valid {
        QByteArray bytes;
        QString text;
    };
    // U+10080 ends in the low surrogate 0xDC80, which alone stands for the byte 0x80.
    const Valid valid[] = {{"caf\xC3\xA9.wav", u"café.wav"_qs},
                           {"\xE9\x9F\xB3", u"音"_qs},
                           {"\xF0\x90\x82\x80", QString::fromUcs4(U"\U00010080")},
                           {"\xF0\x9F\x8E\xB5", QString::fromUcs4(U"\U0001F3B5")}};
    for (const Valid& v : valid) {
        EXPECT_EQ(ByteText::decode(v.bytes), v.text) << v.bytes.toHex().toStdString();
        EXPECT_EQ(ByteText::encode(v.text), v.bytes) << v.bytes.toHex().toStdString();
        EXPECT_FALSE(ByteText::keepsRawBytes(v.text));
        EXPECT_EQ(ByteText::forDisplay(v.text), v.text);
    }
    EXPECT_TRUE(ByteText::keepsRawBytes(ByteText::decode("caf\xE9.wav")));
    EXPECT_EQ(ByteText::forDisplay(ByteText::decode("caf\xE9.wav")), u"caf\uFFFD.wav"_qs);
    EXPECT_EQ(ByteText::forDisplay(ByteText::decode("\xE3\x81.wav")), u"\uFFFD\uFFFD.wav"_qs);
}

TEST(ByteText, AWavFileByANameThatIsNotUtf8IsRead)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray wav = wavBytes(WavSpec{});
    for (const QByteArray& name : {QByteArray("caf\xE9.wav"), QByteArray("\x83\x54\x83\x45\x83\x93\x83\x68.wav"),
                                  QByteArray("\xE3\x81.wav")}) {
        const QByteArray path = folder + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, wav.constData(), size_t(wav.size())), wav.size());
        ::close(fd);
        EXPECT_TRUE(ReadWavFile(ByteText::decode(path)).has_value()) << name.toHex().toStdString();
        // The toolkit's own decoding loses the bytes, and with them the file.
        EXPECT_FALSE(ReadWavFile(QFile::decodeName(path)).has_value()) << name.toHex().toStdString();
        ::unlink(path.constData()); // the toolkit could not remove it with the folder
    }
}
} // namespace
