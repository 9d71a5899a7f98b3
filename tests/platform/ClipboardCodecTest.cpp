// The clipboard's codec as pure rules: charsets, which target is read, how text is decoded,
// and what is offered again.
#include "platform/ClipboardCodec.h"
#include "platform/PlatformError.h"

#include <QMimeData>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <memory>

using namespace ClipboardCodec;

// Two kinds of "no charset" are kept apart: an empty value means plain text that names none,
// nullopt means the target is not text/plain at all. The match ignores case, spaces, quotes and
// other parameters such as format=flowed, and the charset comes back in lower case.
TEST(ClipboardCodec, PlainTextCharsetIsFoundWhateverTheSpelling)
{
    const struct {
        const char* target;
        std::optional<QByteArray> charset;
    } cases[] = {
        {"text/plain", QByteArray()},
        {"text/plain;charset=utf-8", QByteArray("utf-8")},
        {"TEXT/PLAIN; CHARSET=\"UTF-8\"", QByteArray("utf-8")},
        {"text/plain ; format=flowed ; charset=ISO-8859-1 ", QByteArray("iso-8859-1")},
        {"text/plain;charset=\"\"", QByteArray()},
        {"text/html;charset=utf-8", std::nullopt},
        {"UTF8_STRING", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainTextCharset(c.target), c.charset) << c.target;
}

// The rows list the worse targets first, so taking the first usable one would fail. They fix this
// ranking: text/plain with a UTF-8 charset beats one with another charset, which beats bare
// text/plain, then STRING, TEXT and last COMPOUND_TEXT. UTF8_STRING wins over all the
// unparameterised ones.
TEST(ClipboardCodec, TheBestTextTargetIsReadWhateverTheOrderOffered)
{
    using L = QList<QByteArray>;
    const struct {
        L targets;
        std::optional<QByteArray> chosen;
    } cases[] = {
        {{"COMPOUND_TEXT", "TEXT", "STRING", "text/plain", "UTF8_STRING"}, QByteArray("UTF8_STRING")},
        {{"text/plain", "text/plain;charset=shift_jis", "text/plain;charset=UTF8"}, QByteArray("text/plain;charset=UTF8")},
        {{"STRING", "text/plain", "text/plain;charset=shift_jis"}, QByteArray("text/plain;charset=shift_jis")},
        {{"COMPOUND_TEXT", "STRING", "text/plain"}, QByteArray("text/plain")},
        {{"COMPOUND_TEXT", "TEXT", "STRING"}, QByteArray("STRING")},
        {{"COMPOUND_TEXT", "TEXT"}, QByteArray("TEXT")},
        {{"image/png", "COMPOUND_TEXT"}, QByteArray("COMPOUND_TEXT")},
        {{"text/html", "image/png", "TARGETS"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textTarget(c.targets), c.chosen) << c.targets.join(' ').constData();
}

TEST(ClipboardCodec, PngIsPreferredAndOnlyDecodableImagesCount)
{
    // PNG stands second here, so it is chosen by preference and not by position.
    EXPECT_EQ(imageTarget({"image/bmp", "image/png"}), QByteArray("image/png"));
    EXPECT_EQ(imageTarget({"text/plain", "image/bmp"}), QByteArray("image/bmp"));
    EXPECT_EQ(imageTarget({"application/x-qt-image"}), QByteArray("application/x-qt-image"));
    // An image/ prefix alone is not enough; a kind that cannot be decoded gives nullopt, the same
    // as no image.
    EXPECT_EQ(imageTarget({"image/x-no-such-kind", "text/plain"}), std::nullopt);
}

TEST(ClipboardCodec, TextIsDecodedByItsTargetOrTheOwnersType)
{
    const QString japanese = QStringLiteral(u"日本語テキスト");
    // Shift_JIS is not one of Qt's built-in encodings, so this encoder depends on a Qt built with
    // ICU.
    QStringEncoder sjis("Shift_JIS");
    const QByteArray sjisBytes = sjis(japanese);
    const struct {
        // The target is what was asked for and the type is what the owner answered with. They
        // differ only in the TEXT rows, where the same target must decode as Latin-1 for STRING
        // and as UTF-8 for UTF8_STRING.
        QByteArray target, type, bytes;
        QString text;
    } cases[] = {
        {"UTF8_STRING", "UTF8_STRING", japanese.toUtf8(), japanese},
        {"text/plain", "text/plain", japanese.toUtf8(), japanese},
        {"text/plain;charset=shift_jis", "text/plain;charset=shift_jis", sjisBytes, japanese},
        {"STRING", "STRING", QByteArray("caf\xe9"), QStringLiteral(u"café")},
        // TEXT leaves the encoding to the owner's answer.
        {"TEXT", "STRING", QByteArray("caf\xe9"), QStringLiteral(u"café")},
        {"TEXT", "UTF8_STRING", japanese.toUtf8(), japanese},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeText(c.target, c.type, c.bytes), c.text) << c.target.constData();
}

TEST(ClipboardCodec, AnEncodingNobodyKnowsIsAFailureNotMojibake)
{
    // The bytes are plain ASCII that nearly any charset would accept, so the throw can only come
    // from the unknown name.
    EXPECT_THROW(decodeText("text/plain;charset=x-no-such-charset", "", "abc"), PlatformError);
    EXPECT_THROW(decodeText("TEXT", "x-strange-type", "abc"), PlatformError);
    // Compound text is the window system's own: without its decoder it is not guessed at.
    EXPECT_THROW(decodeText("COMPOUND_TEXT", "COMPOUND_TEXT", "abc"), PlatformError);
    // The decoder is handed the encoding's name and the bytes, and answers nullopt for a name it
    // does not handle. The "own:" prefix marks text that went through it.
    const OwnTextDecoder own = [](const QByteArray& how, const QByteArray& bytes) -> std::optional<QString> {
        if (how != "COMPOUND_TEXT")
            return std::nullopt;
        return QStringLiteral("own:") + QString::fromLatin1(bytes);
    };
    EXPECT_EQ(decodeText("COMPOUND_TEXT", "COMPOUND_TEXT", "abc", own), QStringLiteral("own:abc"));
    // The owner's type, not the requested TEXT, is the name that reaches the decoder.
    EXPECT_EQ(decodeText("TEXT", "COMPOUND_TEXT", "abc", own), QStringLiteral("own:abc"));
    // No prefix in the result: an encoding the codec knows itself does not take its text from the
    // supplied decoder.
    EXPECT_EQ(decodeText("UTF8_STRING", "UTF8_STRING", "abc", own), QStringLiteral("abc"));
}

// Each part of Held is offered independently of the others. An engaged but empty text still counts
// as text, while nullopt, a null image and empty metafile bytes are left out.
TEST(ClipboardCodec, WhatIsOfferedIsOurThreeKindsOnly)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const struct {
        const char* name;
        Held held;
        bool text, image, metafile;
    } cases[] = {
        {"nothing", {}, false, false, false},
        {"an empty text is text", {QString(), {}, {}}, true, false, false},
        {"all three", {QStringLiteral("t"), image, QByteArray("wmf")}, true, true, true},
        {"picture only", {std::nullopt, image, {}}, false, true, false},
    };
    for (const auto& c : cases) {
        // The unique_ptr frees each row's data before the next row starts.
        const std::unique_ptr<QMimeData> md(offered(c.held));
        EXPECT_EQ(md->hasText(), c.text) << c.name;
        EXPECT_EQ(md->hasImage(), c.image) << c.name;
        EXPECT_FALSE(md->hasHtml()) << c.name;
        // The metafile goes out under several type names, and they must appear or be absent
        // together, all with the same bytes.
        for (const QString& type : metafileMimeTypes()) {
            EXPECT_EQ(md->hasFormat(type), c.metafile) << c.name << " " << type.toStdString();
            if (c.metafile)
                EXPECT_EQ(md->data(type), QByteArray("wmf"));
        }
    }
}
