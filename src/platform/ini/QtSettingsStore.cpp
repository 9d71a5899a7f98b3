#include "platform/ini/QtSettingsStore.h"

#include "platform/FileSystem.h"
#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/posix/ByteText.h"
#include "platform/posix/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// Calls visit(line) for each line in turn until it returns false. Nothing is kept per line:
// a settings file of millions of lines costs one pass and no more memory than itself.
template <class Visit>
void forEachLine(const QByteArray& ini, Visit&& visit)
{
    const char* const data = ini.constData();
    const qsizetype size = ini.size();
    // A byte order mark belongs to the first line's bytes but not to its text.
    const qsizetype bom = ini.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype pos = 0;
    while (pos < size) {
        const auto* hit = static_cast<const char*>(std::memchr(data + pos, '\n', size_t(size - pos)));
        const qsizetype nl = hit ? hit - data : -1;
        const qsizetype end = nl < 0 ? size : nl + 1;
        const qsizetype textBegin = pos == 0 ? bom : pos;
        // A carriage return ends a line, also the last one with no line feed after it.
        qsizetype textEnd = nl < 0 ? size : nl;
        if (textEnd > textBegin && data[textEnd - 1] == '\r')
            --textEnd;
        if (!visit(Line{pos, end, QByteArrayView(data + textBegin, std::max<qsizetype>(0, textEnd - textBegin))}))
            return;
        pos = end;
    }
}

// Names match without regard to case; unequal lengths never match, so that is looked at first.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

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
    return valuesIn(ini, {SettingKey{section, key}}).front();
}

QByteArray QtSettingsStore::withValue(const QByteArray& ini, const QString& section, const QString& key,
                                      const QString& text)
{
    return withValues(ini, {SettingText{section, key, text}});
}

QStringList QtSettingsStore::valuesIn(const QByteArray& ini, const QList<SettingKey>& keys)
{
    struct Wanted {
        QByteArray key;
        qsizetype index; // in keys
    };
    // The keys by section, so that a line is compared only with the keys of its own section.
    struct Section {
        QByteArray name;
        QList<Wanted> keys; // those not found yet
        bool inside = false;
    };
    QList<Section> sections;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QByteArray name = keys[i].section.toUtf8();
        auto s = std::find_if(sections.begin(), sections.end(), [&](const Section& x) { return x.name == name; });
        if (s == sections.end())
            s = sections.insert(sections.end(), Section{name, {}});
        s->keys.append(Wanted{keys[i].key.toUtf8(), i});
    }

    QStringList texts;
    texts.resize(keys.size());
    qsizetype missing = keys.size();
    if (missing == 0)
        return texts;
    bool inAny = false;
    forEachLine(ini, [&](const Line& line) {
        if (const auto name = sectionOf(line.text)) {
            inAny = false;
            for (Section& s : sections) {
                s.inside = sameName(*name, s.name);
                inAny = inAny || s.inside;
            }
            return true;
        }
        if (!inAny)
            return true;
        const auto kv = keyOf(line.text);
        if (!kv)
            return true;
        // The first matching line counts, in whichever of the section's headers it stands.
        for (Section& s : sections) {
            if (!s.inside)
                continue;
            for (qsizetype j = 0; j < s.keys.size();) {
                if (sameName(kv->key, s.keys[j].key)) {
                    texts[s.keys[j].index] = decodeValue(kv->value);
                    s.keys.removeAt(j);
                    --missing;
                } else {
                    ++j;
                }
            }
        }
        return missing > 0;
    });
    return texts;
}

QByteArray QtSettingsStore::withValues(const QByteArray& ini, const QList<SettingText>& texts)
{
    // Each key changes only the first section of its name: its first line of that key is
    // replaced (keeping its line ending), or a new line goes after the section's last line that
    // is not blank; a section not there is added at the end. Done for all keys at once, this
    // gives what writing them one after the other would.
    struct Entry {
        QByteArray key;
        QByteArray line; // key=value
        qsizetype begin = -1; // the line it replaces, if found
        qsizetype textEnd = 0;
        qsizetype end = 0;
    };
    struct Section {
        QByteArray name;
        QList<Entry> entries;
        enum { NotYet, Inside, Past } state = NotYet;
        qsizetype lastContentEnd = -1; // end of the section's last line that is not blank
    };
    QList<Section> sections;
    for (const SettingText& t : texts) {
        const QByteArray name = t.section.toUtf8();
        const QByteArray key = t.key.toUtf8();
        auto s = std::find_if(sections.begin(), sections.end(), [&](const Section& x) { return sameName(x.name, name); });
        if (s == sections.end())
            s = sections.insert(sections.end(), Section{name, {}});
        // Written again: the later text (and spelling) in the place of the earlier.
        auto e = std::find_if(s->entries.begin(), s->entries.end(), [&](const Entry& x) { return sameName(x.key, key); });
        if (e == s->entries.end())
            e = s->entries.insert(s->entries.end(), Entry{key, {}});
        e->key = key;
        e->line = key + '=' + encodeValue(t.text);
    }

    qsizetype notPast = sections.size();
    Section* inside = nullptr;
    forEachLine(ini, [&](const Line& line) {
        if (const auto name = sectionOf(line.text)) {
            if (inside) {
                inside->state = Section::Past;
                inside = nullptr;
                --notPast;
            }
            for (Section& s : sections) {
                if (s.state == Section::NotYet && sameName(*name, s.name)) {
                    s.state = Section::Inside;
                    s.lastContentEnd = line.end;
                    inside = &s;
                    break;
                }
            }
            return notPast > 0;
        }
        if (!inside)
            return true;
        if (const auto kv = keyOf(line.text)) {
            for (Entry& e : inside->entries) {
                if (e.begin < 0 && sameName(kv->key, e.key)) {
                    e.begin = line.begin;
                    e.textEnd = line.text.data() + line.text.size() - ini.constData();
                    e.end = line.end;
                    break;
                }
            }
        }
        if (!trimBlanks(line.text).isEmpty())
            inside->lastContentEnd = line.end;
        return true;
    });

    // The changes in the order of the file: a replaced line by its start, new lines by the
    // end of the line they follow (never the start of a replaced one).
    struct Change {
        qsizetype at;
        qsizetype until; // bytes of the file skipped
        const Entry* replaces;
        const Section* adds;
    };
    QList<Change> changes;
    qsizetype added = 0;
    for (const Section& s : sections) {
        bool adds = false;
        for (const Entry& e : s.entries) {
            added += e.line.size() + 2;
            if (e.begin >= 0 && s.state != Section::NotYet)
                changes.append(Change{e.begin, e.end, &e, nullptr});
            else
                adds = true;
        }
        if (adds && s.state != Section::NotYet)
            changes.append(Change{s.lastContentEnd, s.lastContentEnd, nullptr, &s});
        added += s.name.size() + 4;
    }
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.at < b.at; });

    QByteArray out;
    out.reserve(ini.size() + added);
    qsizetype pos = 0;
    const auto addNewLines = [&](const Section& s) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        for (const Entry& e : s.entries) {
            if (e.begin < 0)
                out += e.line + '\n';
        }
    };
    for (const Change& c : changes) {
        out += QByteArrayView(ini).sliced(pos, c.at - pos);
        if (c.replaces) {
            if (c.at == 0 && ini.startsWith("\xEF\xBB\xBF"))
                out += "\xEF\xBB\xBF";
            out += c.replaces->line;
            const QByteArrayView ending(ini.constData() + c.replaces->textEnd, ini.constData() + c.replaces->end);
            out += ending.isEmpty() ? QByteArrayView("\n") : ending;
        } else {
            addNewLines(*c.adds);
        }
        pos = c.until;
    }
    out += QByteArrayView(ini).sliced(pos);

    for (const Section& s : sections) {
        if (s.state != Section::NotYet)
            continue;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        if (!out.isEmpty())
            out += '\n';
        out += '[' + s.name + "]\n";
        addNewLines(s);
    }
    return out;
}

QString QtSettingsStore::ReadSetting(const QString& section, const QString& key)
{
    return ReadSettings({SettingKey{section, key}}).front();
}

QStringList QtSettingsStore::ReadSettings(const QList<SettingKey>& keys)
{
    // Read afresh each time: another copy of the program may have written meanwhile. What is
    // missing or cannot be read (a folder, a FIFO, no permission) reads as empty.
    try {
        return valuesIn(FileSystem::readAll(targetOf(path_)), keys);
    } catch (const PlatformError& e) {
        // No file yet is the first start, not a failure.
        if (QFileInfo(path_).exists() || QFileInfo(path_).isSymLink())
            qCWarning(lcSettings).noquote() << "Settings file unreadable, its values read as empty:" << path_ << ":" << e.text();
        QStringList empty;
        empty.resize(keys.size());
        return empty;
    }
}

void QtSettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text)
{
    WriteSettings({SettingText{section, key, text}});
}

void QtSettingsStore::WriteSettings(const QList<SettingText>& texts)
{
    for (const SettingText& t : texts) {
        checkName(t.section);
        checkName(t.key);
    }
    if (texts.isEmpty())
        return;
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcSettings).noquote() << "Settings not saved, cannot make the folder of" << path_;
        throw PlatformError(writeError(path_, QStringLiteral(u"フォルダを作成できません")));
    }

    const QString lockPath = path_ + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs)) {
        // Only a lock that another copy holds means the file is in use.
        if (lock.error() == QLockFile::LockFailedError) {
            qCWarning(lcSettings).noquote() << "Settings not saved, another program holds the lock" << lockPath;
            throw PlatformError(writeError(path_, QStringLiteral(u"ほかのプログラムが使用中です")));
        }
        qCWarning(lcSettings).noquote() << "Settings not saved, cannot make the lock file" << lockPath;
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
            qCWarning(lcSettings).noquote() << "Settings not saved, the file in place cannot be read:" << path_ << ":" << e.text();
            throw PlatformError(QStringLiteral(u"設定を保存できません。%1").arg(e.text()));
        }
    }
    QByteArray next = withValues(current, texts);
    if (existed && next == current)
        return;
    current = QByteArray(); // not twice the file in memory while it is written

    try {
        FileSystem::writeAtomic(targetOf(path_), next);
    } catch (const PlatformError& e) {
        qCWarning(lcSettings).noquote() << "Settings not saved, cannot write" << path_ << ":" << e.text();
        throw PlatformError(QStringLiteral(u"設定を保存できません。%1").arg(e.text()));
    }
}
