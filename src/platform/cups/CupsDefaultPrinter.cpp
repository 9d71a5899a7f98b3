#include "platform/cups/CupsDefaultPrinter.h"

#include "platform/cups/CupsUserFiles.h"
#include "platform/FileSystem.h"
#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/posix/SystemError.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {
// One part of a queue name as CUPS allows it: printable, no blank, '/', '#' or quote; so
// nothing chosen can add a line or an option of its own to the file.
bool validPart(const QString& part)
{
    if (part.isEmpty() || part.size() > 127)
        return false;
    for (QChar c : part) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'/' || c == u'#' || c == u'\'' || c == u'"' ||
            c == u'\\')
            return false;
    }
    return true;
}

bool validOption(const QString& key, const QString& value)
{
    static const QRegularExpression keyRe(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    static const QRegularExpression valueRe(QStringLiteral("^[A-Za-z0-9_.,:+-]+$"));
    return keyRe.match(key).hasMatch() && valueRe.match(value).hasMatch();
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// As CUPS compares names and keywords: ASCII letters in either case, every other byte as is.
bool sameIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// One line of the file, its bytes kept apart so that a line can be rewritten without touching
// what it does not concern.
struct Line {
    QByteArray text;       // without its line feed
    bool newline = false;  // ended by a line feed
    bool entry = false;    // a Dest or Default line
    bool isDefault = false;
    qsizetype keyword = 0; // where "Dest" or "Default" begins
    qsizetype keywordEnd = 0;
    QByteArray dest;       // name or name/instance, as written
    QByteArray options;    // as written, blanks around them trimmed
    QByteArray comment;    // from the '#' on, or empty
    QByteArray bytes() const { return newline ? text + '\n' : text; }
};

Line parseLine(const QByteArray& text, bool newline)
{
    Line l;
    l.text = text;
    l.newline = newline;
    // A '#' not escaped by a backslash starts a comment, as CUPS reads the file.
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && (i == 0 || text[i - 1] != '\\')) {
            end = i;
            l.comment = text.mid(i);
            while (!l.comment.isEmpty() && isBlank(l.comment.back()))
                l.comment.chop(1);
            break;
        }
    }
    qsizetype p = 0;
    while (p < end && isBlank(text[p]))
        ++p;
    l.keyword = p;
    while (p < end && !isBlank(text[p]))
        ++p;
    l.keywordEnd = p;
    const QByteArrayView keyword = QByteArrayView(text).sliced(l.keyword, l.keywordEnd - l.keyword);
    const bool dest = sameIgnoringCase(keyword, "dest");
    l.isDefault = sameIgnoringCase(keyword, "default");
    if (!dest && !l.isDefault)
        return l;
    while (p < end && isBlank(text[p]))
        ++p;
    const qsizetype nameStart = p;
    while (p < end && !isBlank(text[p]))
        ++p;
    l.dest = text.mid(nameStart, p - nameStart);
    l.options = text.mid(p, end - p).trimmed();
    l.entry = !l.dest.isEmpty();
    return l;
}

QList<Line> parseFile(const QByteArray& file)
{
    QList<Line> out;
    qsizetype at = 0;
    while (at < file.size()) {
        const qsizetype nl = file.indexOf('\n', at);
        if (nl < 0) {
            out.append(parseLine(file.mid(at), false));
            break;
        }
        out.append(parseLine(file.mid(at, nl - at), true));
        at = nl + 1;
    }
    return out;
}

// The options of a line one by one, a quoted value (with its blanks) being one.
QByteArrayList optionTokens(const QByteArray& options)
{
    QByteArrayList out;
    qsizetype i = 0;
    while (i < options.size()) {
        while (i < options.size() && isBlank(options[i]))
            ++i;
        if (i >= options.size())
            break;
        const qsizetype start = i;
        char quote = 0;
        int braces = 0;
        for (; i < options.size(); ++i) {
            const char c = options[i];
            if (c == '\\' && i + 1 < options.size()) {
                ++i;
                continue;
            }
            if (quote) {
                quote = c == quote ? 0 : quote;
                continue;
            }
            if (c == '\'' || c == '"')
                quote = c;
            else if (c == '{')
                ++braces;
            else if (c == '}' && braces > 0)
                --braces;
            else if (isBlank(c) && braces == 0)
                break;
        }
        out.append(options.mid(start, i - start));
    }
    return out;
}

QByteArrayView optionKey(const QByteArray& token)
{
    const qsizetype eq = token.indexOf('=');
    return eq < 0 ? QByteArrayView(token) : QByteArrayView(token).first(eq);
}

QString optionKey(const QString& opt) { return opt.section(u'=', 0, 0); }

// Text lines for the QString readers below: blanks and comments as CUPS strips them.
bool parse(const QString& raw, QString& kind, QString& dest, QString& rest)
{
    const Line l = parseLine(raw.toUtf8(), false);
    if (!l.entry)
        return false;
    kind = l.isDefault ? QStringLiteral("Default") : QStringLiteral("Dest");
    dest = QString::fromUtf8(l.dest);
    rest = QString::fromUtf8(l.options);
    return true;
}
} // namespace

QString UserLpoptionsPath() { return QDir::homePath() + QStringLiteral("/.cups/lpoptions"); }

bool IsPrinterName(const QString& name)
{
    const qsizetype slash = name.indexOf(u'/');
    if (slash < 0)
        return validPart(name);
    return validPart(name.left(slash)) && validPart(name.mid(slash + 1));
}

QString DefaultPrinterIn(const QString& lpoptions)
{
    QString found;
    for (const QString& raw : lpoptions.split(u'\n')) {
        QString kind, dest, rest;
        if (parse(raw, kind, dest, rest) && kind == QLatin1String("Default"))
            found = dest; // the last one counts, as CUPS reads the file
    }
    return found;
}

PrinterOptions OptionsIn(const QString& lpoptions, const QString& dest)
{
    PrinterOptions out;
    for (const QString& raw : lpoptions.split(u'\n')) {
        QString kind, lineDest, rest;
        if (!parse(raw, kind, lineDest, rest) || lineDest != dest)
            continue;
        for (const QByteArray& token : optionTokens(rest.toUtf8())) {
            const QString opt = QString::fromUtf8(token);
            const QString key = optionKey(opt);
            QString value = opt.contains(u'=') ? opt.section(u'=', 1) : QString();
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            auto same = std::find_if(out.begin(), out.end(), [&](const auto& o) { return o.first == key; });
            if (same != out.end())
                same->second = value;
            else
                out.append({key, value});
        }
    }
    return out;
}

QString ReadUserLpoptions()
{
    try {
        // Through a link (a linked file is the user's choice), never waiting on a FIFO.
        return QString::fromUtf8(FileSystem::readAll(UserLpoptionsPath(), nullptr, FileSystem::Links::Follow));
    } catch (const PlatformError& e) {
        // None yet is the usual case.
        if (QFileInfo(UserLpoptionsPath()).exists())
            qCWarning(lcPrint).noquote() << "The printer options file is unreadable, read as empty:" << UserLpoptionsPath()
                                         << ":" << e.text();
        return {};
    }
}

QByteArray WithDefaultPrinter(const QByteArray& lpoptions, const QString& name, const PrinterOptions& options)
{
    const QByteArray wanted = name.toUtf8();
    QList<Line> lines = parseFile(lpoptions);

    qsizetype target = -1; // the last line for the new default: later lines win in CUPS
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].entry && sameIgnoringCase(lines[i].dest, wanted))
            target = i;
    }

    // Former Default lines become Dest lines; one that keeps nothing goes, and the new Default
    // line takes its place when there is no line for the new default.
    qsizetype freed = -1;
    QList<qsizetype> dropped;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line& l = lines[i];
        if (!l.entry || !l.isDefault || i == target)
            continue;
        if (l.options.isEmpty() && l.comment.isEmpty()) {
            if (freed < 0)
                freed = i;
            else
                dropped.append(i);
            continue;
        }
        l.text = l.text.left(l.keyword) + "Dest" + l.text.mid(l.keywordEnd);
        l.isDefault = false;
    }

    // The new default's options: its own, each named again replaced where it stands.
    QByteArrayList tokens = target >= 0 ? optionTokens(lines[target].options) : QByteArrayList();
    const QByteArrayList before = tokens;
    for (const auto& o : options) {
        const QByteArray token = o.first.toUtf8() + '=' + o.second.toUtf8();
        bool placed = false;
        for (qsizetype k = 0; k < tokens.size();) {
            if (!sameIgnoringCase(optionKey(tokens[k]), o.first.toUtf8())) {
                ++k;
                continue;
            }
            if (placed) {
                tokens.removeAt(k);
                continue;
            }
            tokens[k] = token;
            placed = true;
            ++k;
        }
        if (!placed)
            tokens.append(token);
    }

    if (target >= 0) {
        Line& l = lines[target];
        // A Default line whose options stay is left exactly as it is.
        if (!l.isDefault || tokens != before) {
            QByteArray text = l.text.left(l.keyword) + "Default " + l.dest;
            if (!tokens.isEmpty())
                text += ' ' + tokens.join(' ');
            if (!l.comment.isEmpty())
                text += ' ' + l.comment;
            // A line ended by a carriage return as well keeps it.
            if (l.text.endsWith('\r'))
                text += '\r';
            l.text = text;
            l.isDefault = true;
        }
    } else {
        Line l;
        l.text = "Default " + wanted;
        if (!tokens.isEmpty())
            l.text += ' ' + tokens.join(' ');
        l.newline = true;
        if (freed >= 0) {
            l.newline = lines[freed].newline;
            if (lines[freed].text.endsWith('\r'))
                l.text += '\r';
            lines[freed] = l;
            freed = -1;
        } else {
            // The last line gets its line feed before the new one follows.
            if (!lines.isEmpty())
                lines.last().newline = true;
            lines.append(l);
        }
    }
    if (freed >= 0)
        dropped.prepend(freed);

    QByteArray out;
    out.reserve(lpoptions.size() + 64);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!dropped.contains(i))
            out += lines[i].bytes();
    }
    return out;
}

void SetUserDefaultPrinter(const QString& name, const PrinterOptions& options)
{
    if (!IsPrinterName(name))
        throw PlatformError(QStringLiteral(u"プリンタ名 \"%1\" は使えません。").arg(name));
    for (const auto& o : options) {
        if (!validOption(o.first, o.second))
            throw PlatformError(QStringLiteral(u"プリンタの設定 %1=%2 は使えません。").arg(o.first, o.second));
    }
    const QString path = UserLpoptionsPath();
    const QString dir = QDir::homePath() + QStringLiteral("/.cups");
    if (!QDir(dir).exists()) {
        if (!QDir().mkpath(dir))
            throw PlatformError(QStringLiteral(u"%1 を作れません。").arg(dir));
        // Owner only, as lpoptions makes it.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // What is no ordinary file (a FIFO: never waited on) was put there by someone for a
    // reason: it is left as it is. A file that cannot be read is not replaced either: its lines
    // would be lost.
    const QString kind = CupsUserFiles::notAFile(path);
    if (!kind.isEmpty())
        throw PlatformError(
            QStringLiteral(u"「%1」はファイルではなく%2のため、通常使うプリンタを書き込みませんでした。").arg(path, kind));
    QByteArray current;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        current = FileSystem::readAll(path, nullptr, FileSystem::Links::Follow);
    else if (errno != ENOENT)
        throw PlatformError(SystemError::message(QStringLiteral(u"ファイル「%1」を読み込めません").arg(path), errno));

    // Through a link, to its target: the link stays.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw PlatformError(QStringLiteral(u"%1 に書き込めません: %2").arg(path, f.errorString()));
    f.write(WithDefaultPrinter(current, name, options));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit())
        throw PlatformError(QStringLiteral(u"%1 に書き込めません: %2").arg(path, f.errorString()));
    // What the print library reads for this program follows at once.
    CupsUserFiles::guard();
}
