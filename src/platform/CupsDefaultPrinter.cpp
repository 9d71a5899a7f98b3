/*
 * Reads and rewrites the text of the per-user lpoptions file. parse() splits one line into its
 * parts, and the lookups and WithDefaultPrinter build on it, working on strings alone without
 * touching the disk. SetUserDefaultPrinter checks its input, reads the present file, has the new
 * text built and replaces the file with it. A non-blank line that parse() does not accept is
 * skipped by the lookups but survives a rewrite unchanged.
 */
#include "platform/CupsDefaultPrinter.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace {
// A queue name as CUPS allows it: printable, no blank, '/', '#' or quote; so nothing chosen
// can add a line or an option of its own to the file.
bool validName(const QString& name)
{
    if (name.isEmpty() || name.size() > 127)
        return false;
    for (QChar c : name) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'/' || c == u'#' || c == u'\'' || c == u'"' ||
            c == u'\\')
            return false;
    }
    return true;
}

// Key and value each need at least one character, so an option without a value, which OptionsIn
// can return, is refused here. Blanks and quotes inside a value are refused because
// WithDefaultPrinter writes it unquoted and a blank separates options.
bool validOption(const QString& key, const QString& value)
{
    static const QRegularExpression keyRe(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    static const QRegularExpression valueRe(QStringLiteral("^[A-Za-z0-9_.,:+-]+$"));
    return keyRe.match(key).hasMatch() && valueRe.match(value).hasMatch();
}

struct Line {
    QString kind; // "Dest" or "Default"
    QString dest;
    QString rest; // options as written
};

// "Dest lp media=A4 sides=one" gives kind Dest, dest lp and rest "media=A4 sides=one". False for a
// blank line, another first word or a keyword without a name; out is meaningful only after true.
bool parse(const QString& text, Line& out)
{
    const QString t = text.trimmed();
    const qsizetype sp = t.indexOf(u' ');
    const QString kind = sp < 0 ? t : t.left(sp);
    if (kind.compare(QLatin1String("Dest"), Qt::CaseInsensitive) != 0 &&
        kind.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0)
        return false;
    if (sp < 0)
        return false;
    const QString after = t.mid(sp + 1).trimmed();
    const qsizetype sp2 = after.indexOf(u' ');
    out.kind = kind;
    out.dest = sp2 < 0 ? after : after.left(sp2);
    out.rest = sp2 < 0 ? QString() : after.mid(sp2 + 1).trimmed();
    return !out.dest.isEmpty();
}

bool isDefault(const Line& l) { return l.kind.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0; }

QString optionKey(const QString& opt) { return opt.section(u'=', 0, 0); }
} // namespace

QString UserLpoptionsPath() { return QDir::homePath() + QStringLiteral("/.cups/lpoptions"); }

QString DefaultPrinterIn(const QString& lpoptions)
{
    for (const QString& raw : lpoptions.split(u'\n')) {
        Line l;
        if (parse(raw, l) && isDefault(l))
            return l.dest;
    }
    return {};
}

PrinterOptions OptionsIn(const QString& lpoptions, const QString& dest)
{
    PrinterOptions out;
    for (const QString& raw : lpoptions.split(u'\n')) {
        Line l;
        if (!parse(raw, l) || l.dest != dest)
            continue;
        for (const QString& opt : l.rest.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = optionKey(opt);
            // Cuts at the first '=' only, so a=b=c has the value b=c.
            QString value = opt.contains(u'=') ? opt.section(u'=', 1) : QString();
            // The length check keeps a lone quote, both first and last character of its value,
            // from passing as a pair.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            // A repeated key keeps its first place in the list but takes the later value.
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
    QFile in(UserLpoptionsPath());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll());
}

// With "Default A media=A4" and "Dest B sides=one" in the file, choosing B with media=A5 gives
// "Dest A media=A4", then "Default B sides=one media=A5" as the last line.
QString WithDefaultPrinter(const QString& lpoptions, const QString& name, const PrinterOptions& options)
{
    QStringList out;
    QStringList kept; // options of an existing line for the new default
    for (const QString& raw : lpoptions.split(u'\n')) {
        if (raw.trimmed().isEmpty())
            continue;
        Line l;
        if (!parse(raw, l)) {
            out << raw;
            continue;
        }
        // Tested before isDefault, so a printer that is already the default is rebuilt below and
        // not also kept as a Dest line.
        if (l.dest == name) {
            if (!l.rest.isEmpty())
                kept = l.rest.split(u' ', Qt::SkipEmptyParts);
            continue;
        }
        if (isDefault(l)) {
            if (!l.rest.isEmpty())
                out << QStringLiteral("Dest %1 %2").arg(l.dest, l.rest);
            continue;
        }
        out << raw;
    }
    QStringList opts;
    for (const QString& k : kept) {
        bool replaced = false;
        for (const auto& o : options)
            replaced = replaced || optionKey(k) == o.first;
        if (!replaced)
            opts << k;
    }
    for (const auto& o : options)
        opts << o.first + u'=' + o.second;
    QString line = QStringLiteral("Default ") + name;
    if (!opts.isEmpty())
        line += u' ' + opts.join(u' ');
    out << line;
    return out.join(u'\n') + u'\n';
}

void SetUserDefaultPrinter(const QString& name, const PrinterOptions& options)
{
    // Name and options are checked before the disk is touched, so refused input leaves folder and
    // file as they were.
    if (!validName(name))
        throw PlatformError(QStringLiteral(u"プリンタ名 \"%1\" は使えません。").arg(name));
    for (const auto& o : options) {
        if (!validOption(o.first, o.second))
            throw PlatformError(QStringLiteral(u"プリンタの設定 %1=%2 は使えません。").arg(o.first, o.second));
    }
    const QString path = UserLpoptionsPath();
    const QString dir = QDir::homePath() + QStringLiteral("/.cups");
    if (!QDir().mkpath(dir))
        throw PlatformError(QStringLiteral(u"%1 を作れません。").arg(dir));
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QString current;
    QFile in(path);
    // An existing file that cannot be read stops the change: taking it as empty, as
    // ReadUserLpoptions does, would lose the other printers' lines.
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            throw PlatformError(QStringLiteral(u"%1 を読めません: %2").arg(path, in.errorString()));
        current = QString::fromUtf8(in.readAll());
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw PlatformError(QStringLiteral(u"%1 に書き込めません: %2").arg(path, f.errorString()));
    f.write(WithDefaultPrinter(current, name, options).toUtf8());
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A failed write shows up here, since QSaveFile remembers it and commit() then returns false,
    // leaving the former file in place.
    if (!f.commit())
        throw PlatformError(QStringLiteral(u"%1 に書き込めません: %2").arg(path, f.errorString()));
}
