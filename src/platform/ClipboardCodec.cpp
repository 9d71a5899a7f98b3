/*
 * Translates between clipboard formats and the program's own text, image and metafile data. For
 * reading, textTarget() and imageTarget() choose one of the owner's targets, and decodeText()
 * turns the bytes fetched for a text target into a string. For offering, offered() packs what is
 * held into one QMimeData. plainTextCharset() is shared by choosing and decoding, so both read a
 * text/plain target the same way.
 */
#include "platform/ClipboardCodec.h"

#include "platform/PlatformError.h"

#include <QImageReader>
#include <QMimeData>
#include <QStringDecoder>

namespace ClipboardCodec {

QString secretHint() { return QStringLiteral("x-kde-passwordManagerHint"); }

const QStringList& metafileMimeTypes()
{
    static const QStringList types{
        QStringLiteral("application/x-openoffice-wmf;windows_formatname=\"Image WMF\""),
        QStringLiteral("image/x-wmf"),
        QStringLiteral("image/wmf"),
    };
    return types;
}

// Three outcomes: nullopt when the target isn't text/plain, an empty array when it names no
// charset, else the charset in lower case without quotes. Text/Plain; Charset="UTF-8" gives utf-8.
std::optional<QByteArray> plainTextCharset(const QByteArray& target)
{
    const QList<QByteArray> parts = target.toLower().split(';');
    if (parts.first().trimmed() != "text/plain")
        return std::nullopt;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts[i].trimmed();
        if (!p.startsWith("charset="))
            continue;
        QByteArray v = p.mid(8).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return QByteArray();
}

namespace {
bool isUtf8Name(const QByteArray& charset) { return charset == "utf-8" || charset == "utf8"; }
} // namespace

std::optional<QByteArray> textTarget(const QList<QByteArray>& targets)
{
    const auto first = [&](auto wanted) -> std::optional<QByteArray> {
        for (const QByteArray& t : targets) {
            if (wanted(t))
                return t;
        }
        return std::nullopt;
    };
    const auto charsetIs = [](auto pick) {
        return [pick](const QByteArray& t) {
            const std::optional<QByteArray> cs = plainTextCharset(t);
            return cs && pick(*cs);
        };
    };
    // The outer loop runs over preferences and the inner one over targets, so the owner's order
    // only decides between equals. From STRING, text/plain and text/plain;charset=utf-8 the last
    // is taken. The third test needs no UTF-8 exclusion, as the second has already had its turn.
    for (const auto& wanted : std::initializer_list<std::function<bool(const QByteArray&)>>{
             [](const QByteArray& t) { return t == "UTF8_STRING"; },
             charsetIs([](const QByteArray& cs) { return isUtf8Name(cs); }),
             charsetIs([](const QByteArray& cs) { return !cs.isEmpty(); }),
             charsetIs([](const QByteArray& cs) { return cs.isEmpty(); }),
             [](const QByteArray& t) { return t == "STRING"; },
             [](const QByteArray& t) { return t == "TEXT"; },
             [](const QByteArray& t) { return t == "COMPOUND_TEXT"; },
         }) {
        if (auto t = first(wanted))
            return t;
    }
    return std::nullopt;
}

std::optional<QByteArray> imageTarget(const QList<QByteArray>& targets)
{
    // PNG wins wherever it stands in the list; otherwise the owner's first readable target is
    // taken.
    if (targets.contains("image/png"))
        return QByteArray("image/png");
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QByteArray& t : targets) {
        if (readable.contains(t) || t == "application/x-qt-image")
            return t;
    }
    return std::nullopt;
}

QString decodeText(const QByteArray& target, const QByteArray& type, const QByteArray& bytes,
                   const OwnTextDecoder& ownText)
{
    // TEXT leaves the encoding to the owner, who names it by the type of its answer.
    const QByteArray& how = target == "TEXT" ? type : target;
    // Handled before ownText, so that decoder is never asked about STRING, which is Latin-1 by
    // convention.
    if (how == "STRING")
        return QString::fromLatin1(bytes);
    if (ownText) {
        // nullopt means "not mine" and falls through to the charset rules; an empty string is a
        // valid answer.
        if (std::optional<QString> text = ownText(how, bytes))
            return *text;
    }
    QByteArray charset = "utf-8";
    // Plain text without a charset, like UTF8_STRING, keeps utf-8. COMPOUND_TEXT gets past here
    // only if ownText decoded it, and otherwise throws.
    if (const std::optional<QByteArray> cs = plainTextCharset(how); cs && !cs->isEmpty())
        charset = *cs;
    else if (how != "UTF8_STRING" && !cs)
        throw PlatformError(QStringLiteral(u"クリップボードのテキストの形式「%1」には対応していません。")
                                .arg(QString::fromLatin1(how)));
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        throw PlatformError(QStringLiteral(u"クリップボードのテキストの文字コード「%1」には対応していません。")
                                .arg(QString::fromLatin1(charset)));
    // Malformed bytes don't throw; they become replacement characters.
    return decoder(bytes);
}

// The caller owns the result. Parts that aren't held add no format, so an empty Held gives an
// object without formats, while text that is held but empty is still set.
QMimeData* offered(const Held& held)
{
    auto* md = new QMimeData;
    if (held.text)
        md->setText(*held.text);
    if (!held.image.isNull())
        md->setImageData(held.image);
    if (!held.wmf.isEmpty()) {
        // The same bytes go out under each name, since receiving programs ask for different ones.
        for (const QString& type : metafileMimeTypes())
            md->setData(type, held.wmf);
    }
    return md;
}

} // namespace ClipboardCodec
