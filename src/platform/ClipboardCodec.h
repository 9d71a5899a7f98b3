#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QMimeData;

// Our three kinds of clipboard data in the names and encodings other programs use: which of
// their targets holds text or a picture, how a text's bytes are decoded, and what we offer.
// Shared by every window system; it speaks target names and bytes, no system of its own.
namespace ClipboardCodec {

// The hint password managers set beside a secret text.
QString secretHint();

// Mime types a metafile is offered under, and read from, in this order.
const QStringList& metafileMimeTypes();

// For a text/plain target, its charset in lower case ("" when it names none); none for
// other targets. Letter case, blanks and quotes around the value vary between programs.
std::optional<QByteArray> plainTextCharset(const QByteArray& target);

// The text target to read, best first: UTF-8 in either naming, text/plain in another
// charset, plain text, Latin-1, the owner's choice, compound text.
std::optional<QByteArray> textTarget(const QList<QByteArray>& targets);

// The picture target to read: PNG first, then any other image type we can decode.
std::optional<QByteArray> imageTarget(const QList<QByteArray>& targets);

// Decodes the text read from target; type is the type the owner gave its answer. Encodings
// of a window system of its own (compound text) are left to ownText, which answers nullopt
// for one it does not know. Throws PlatformError for an encoding we cannot read.
using OwnTextDecoder = std::function<std::optional<QString>(const QByteArray& how, const QByteArray& bytes)>;
QString decodeText(const QByteArray& target, const QByteArray& type, const QByteArray& bytes,
                   const OwnTextDecoder& ownText = {});

// What stands on the clipboard in our three kinds, copied out of the owner's data.
struct Held {
    std::optional<QString> text;
    QImage image;
    QByteArray wmf;
};

// The data offered for what is held: our three kinds only, so stale data of the same kind
// (an older text/html beside a new text) does not stay behind for another program to paste.
QMimeData* offered(const Held& held);

} // namespace ClipboardCodec
