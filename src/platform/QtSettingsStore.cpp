#include "platform/QtSettingsStore.h"

#include "platform/ByteText.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
constexpr int kLockWaitMs = 10000;
// A copy killed right after it made the lock leaves it empty, with no owner to ask about;
// writes take milliseconds, so an old lock is a dead copy's. Less than the wait above.
constexpr int kStaleLockMs = 4000;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimBlanks(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && (isBlank(v.back()) || v.back() == '\r'))
        v.chop(1);
    return v;
}

struct Line {
    qsizetype begin; // offset of the line in the file
    qsizetype end;   // offset just past its terminator (or the end of the file)
    QByteArrayView text; // without terminator
};

QList<Line> splitLines(const QByteArray& ini)
{
    QList<Line> lines;
    qsizetype pos = 0;
    // A byte order mark belongs to the first line's bytes but not to its text.
    const qsizetype bom = ini.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < ini.size()) {
        qsizetype nl = ini.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? ini.size() : nl + 1;
        const qsizetype textBegin = pos == 0 ? bom : pos;
        qsizetype textEnd = nl < 0 ? ini.size() : nl;
        if (nl >= 0 && textEnd > textBegin && ini[textEnd - 1] == '\r')
            --textEnd;
        lines.append({pos, end, QByteArrayView(ini.constData() + textBegin, std::max<qsizetype>(0, textEnd - textBegin))});
        pos = end;
    }
    return lines;
}

bool sameName(QByteArrayView a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// "[name]" gives name; anything else nothing.
std::optional<QByteArrayView> sectionOf(QByteArrayView line)
{
    line = trimBlanks(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const qsizetype close = line.lastIndexOf(']');
    if (close < 1)
        return std::nullopt;
    return trimBlanks(line.sliced(1, close - 1));
}

struct KeyLine {
    QByteArrayView key;
    QByteArrayView value;
};
std::optional<KeyLine> keyOf(QByteArrayView line)
{
    const QByteArrayView t = trimBlanks(line);
    if (t.isEmpty() || t.front() == ';' || t.front() == '#' || t.front() == '[')
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    return KeyLine{trimBlanks(t.first(eq)), trimBlanks(t.sliced(eq + 1))};
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool closedQuote(QByteArrayView v)
{
    if (v.size() < 2 || v.front() != '"' || v.back() != '"')
        return false;
    // The closing quote must not be escaped: an even run of backslashes before it.
    qsizetype slashes = 0;
    for (qsizetype i = v.size() - 2; i >= 1 && v[i] == '\\'; --i)
        ++slashes;
    return slashes % 2 == 0;
}

QString decodeValue(QByteArrayView v)
{
    // Bytes that are not UTF-8 (a sound file's name) are kept, not turned into U+FFFD.
    if (!closedQuote(v))
        return ByteText::decode(v);
    const QByteArrayView in = v.sliced(1, v.size() - 2);
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '\\' || i + 1 >= in.size()) {
            out += c;
            continue;
        }
        const char e = in[i + 1];
        switch (e) {
        case '\\': out += '\\'; ++i; break;
        case '"': out += '"'; ++i; break;
        case 'n': out += '\n'; ++i; break;
        case 'r': out += '\r'; ++i; break;
        case 't': out += '\t'; ++i; break;
        case 'x':
            if (i + 3 < in.size() && hexDigit(in[i + 2]) >= 0 && hexDigit(in[i + 3]) >= 0) {
                out += char(hexDigit(in[i + 2]) * 16 + hexDigit(in[i + 3]));
                i += 3;
                break;
            }
            [[fallthrough]];
        default: out += c; break; // an unknown escape stays as written
        }
    }
    return ByteText::decode(out);
}

QByteArray encodeValue(const QString& text)
{
    // Bytes kept from a name that is not UTF-8 are written as \xHH, so the file stays UTF-8.
    const QByteArray raw = ByteText::encode(text);
    bool quote = !raw.isEmpty() && (isBlank(raw.front()) || isBlank(raw.back()) || raw.front() == '"');
    quote = quote || ByteText::keepsRawBytes(text);
    for (char c : raw)
        quote = quote || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (!quote)
        return raw;
    QByteArray out = "\"";
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        const auto u = static_cast<unsigned char>(c);
        if (const qsizetype n = ByteText::sequenceLength(raw, i); u >= 0x80 && n > 0) {
            out += QByteArrayView(raw).sliced(i, n);
            i += n - 1;
        } else if (u >= 0x80) {
            out += "\\x";
            out += "0123456789ABCDEF"[u >> 4];
            out += "0123456789ABCDEF"[u & 15];
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += "0123456789ABCDEF"[u >> 4];
            out += "0123456789ABCDEF"[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

void checkName(const QString& name)
{
    const bool bad = name.isEmpty() || name.front().isSpace() || name.back().isSpace()
                     || name.contains(u'=') || name.contains(u'[') || name.contains(u']')
                     || name.contains(u'\n') || name.contains(u'\r') || name.front() == u';' || name.front() == u'#';
    if (bad)
        throw PlatformError(QStringLiteral(u"設定の名前「%1」は使えません。").arg(name));
}

QString writeError(const QString& path, const QString& why)
{
    return QStringLiteral(u"設定を保存できません。(%1: %2)").arg(path, why);
}

// The lock could not be made for a reason of the system's (a full disk, a read-only folder):
// a file made and written beside it gives that reason.
QString whyNoLock(const QString& folder)
{
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.Pastrel.ini.probe.XXXXXX"));
    int err = 0;
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        err = errno;
    } else {
        const char bytes[64] = {};
        if (::write(fd, bytes, sizeof bytes) < 0 || ::fsync(fd) != 0)
            err = errno;
        ::close(fd);
        ::unlink(probe.constData());
    }
    return err ? SystemError::reason(err) : QStringLiteral(u"ロックファイルを作成できません");
}

// A linked Pastrel.ini (dot files kept in a repository) stays linked: its target is read and
// replaced.
QString targetOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString resolved = info.canonicalFilePath(); // empty while the link dangles
    return resolved.isEmpty() ? info.symLinkTarget() : resolved;
}
} // namespace

QtSettingsStore::QtSettingsStore()
    : path_(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Pastrel/Pastrel.ini"))
{
}

QtSettingsStore::QtSettingsStore(const QString& iniPath) : path_(iniPath) {}

QtSettingsStore::~QtSettingsStore() = default;

QString QtSettingsStore::valueIn(const QByteArray& ini, const QString& section, const QString& key)
{
    const QByteArray sec = section.toUtf8();
    const QByteArray k = key.toUtf8();
    bool inSection = false;
    for (const Line& line : splitLines(ini)) {
        if (const auto s = sectionOf(line.text)) {
            inSection = sameName(*s, sec);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = keyOf(line.text); kv && sameName(kv->key, k))
            return decodeValue(kv->value);
    }
    return QString();
}

QByteArray QtSettingsStore::withValue(const QByteArray& ini, const QString& section, const QString& key,
                                      const QString& text)
{
    const QByteArray sec = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const QByteArray entry = k + '=' + encodeValue(text);

    const QList<Line> lines = splitLines(ini);
    qsizetype sectionAt = -1; // index of the header line of the first matching section
    qsizetype lastContent = -1; // last non-blank line of that section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (const auto s = sectionOf(line.text)) {
            if (sectionAt >= 0)
                break;
            if (sameName(*s, sec))
                sectionAt = lastContent = i;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (const auto kv = keyOf(line.text); kv && sameName(kv->key, k)) {
            // Replace this line and keep its own line ending.
            QByteArray out = ini.left(line.begin);
            if (i == 0 && ini.startsWith("\xEF\xBB\xBF"))
                out += "\xEF\xBB\xBF";
            out += entry;
            const QByteArrayView ending(line.text.data() + line.text.size(), ini.constData() + line.end);
            out += ending.isEmpty() ? QByteArrayView("\n") : ending;
            out += QByteArrayView(ini).sliced(line.end);
            return out;
        }
        if (!trimBlanks(line.text).isEmpty())
            lastContent = i;
    }

    if (sectionAt >= 0) {
        // A new key goes after the last line of its section, before any blank lines.
        const Line& after = lines[lastContent];
        QByteArray out = ini.left(after.end);
        if (!out.endsWith('\n'))
            out += '\n';
        out += entry + '\n';
        out += QByteArrayView(ini).sliced(after.end);
        return out;
    }

    QByteArray out = ini;
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += '\n';
    if (!out.isEmpty())
        out += '\n';
    out += '[' + sec + "]\n" + entry + '\n';
    return out;
}

QString QtSettingsStore::ReadSetting(const QString& section, const QString& key)
{
    // Read afresh each time: another copy of the program may have written meanwhile. What is
    // missing or cannot be read (a folder, a FIFO, no permission) reads as empty.
    try {
        return valueIn(FileSystem::readAll(targetOf(path_)), section, key);
    } catch (const PlatformError&) {
        return QString();
    }
}

void QtSettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text)
{
    checkName(section);
    checkName(key);
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath()))
        throw PlatformError(writeError(path_, QStringLiteral(u"フォルダを作成できません")));

    const QString lockPath = path_ + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs)) {
        // Only a lock that another copy holds means the file is in use.
        if (lock.error() == QLockFile::LockFailedError)
            throw PlatformError(writeError(path_, QStringLiteral(u"ほかのプログラムが使用中です")));
        throw PlatformError(writeError(lockPath, whyNoLock(info.absolutePath())));
    }

    QByteArray current;
    // A link whose target is not there yet is no file to read (QFile::exists says it is).
    const bool existed = QFileInfo::exists(path_);
    if (existed) {
        // Never replace a file that could not be read: that would lose every other setting.
        // The cause in the user's words, and no waiting should a FIFO stand in its place.
        try {
            current = FileSystem::readAll(targetOf(path_));
        } catch (const PlatformError& e) {
            throw PlatformError(QStringLiteral(u"設定を保存できません。%1").arg(e.text()));
        }
    }
    const QByteArray next = withValue(current, section, key, text);
    if (existed && next == current)
        return;

    try {
        FileSystem::writeAtomic(targetOf(path_), next);
    } catch (const PlatformError& e) {
        throw PlatformError(QStringLiteral(u"設定を保存できません。%1").arg(e.text()));
    }
}
