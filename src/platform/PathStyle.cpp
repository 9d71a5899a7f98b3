#include "platform/PathStyle.h"

const PathStyle& PathStyle::windows()
{
    static const PathStyle style(u'\\', true);
    return style;
}

const PathStyle& PathStyle::posix()
{
    static const PathStyle style(u'/', false);
    return style;
}

const PathStyle& PathStyle::native()
{
#ifdef Q_OS_WIN
    return windows();
#else
    return posix();
#endif
}

bool PathStyle::isFullPath(QStringView path) const
{
    if (separator_ == u'/')
        return path.startsWith(u'/');
    // A drive letter, a colon and a backslash: the second and third characters are ":\".
    return path.size() >= 3 && path[1] == u':' && path[2] == u'\\';
}

QString PathStyle::held(const QString& name) const { return foldsCase_ ? name.toLower() : name; }

QString PathStyle::heldSoundName(const QString& name) const
{
    if (name.compare(QStringView(kNoSound), Qt::CaseInsensitive) == 0)
        return QString::fromUtf16(kNoSound);
    return held(name);
}

QString PathStyle::withSeparator(const QString& folder) const
{
    return folder.endsWith(separator_) ? folder : folder + separator_;
}

bool PathStyle::isRoot(QStringView folder) const
{
    if (separator_ == u'/')
        return folder == u"/";
    return folder.size() == 3 && folder[1] == u':' && folder[2] == u'\\';
}

QString PathStyle::displayFolder(const QString& folder) const
{
    if (isRoot(folder) || !folder.endsWith(separator_))
        return folder;
    return folder.chopped(1);
}

QString PathStyle::parentFolder(const QString& folder) const
{
    // Cut after the second-to-last separator.
    const qsizetype last = folder.lastIndexOf(separator_, folder.endsWith(separator_) ? -2 : -1);
    if (last < 0 || isRoot(folder))
        return folder;
    return folder.left(last + 1);
}

PathStyle::SoundLocation PathStyle::splitFullPath(const QString& path) const
{
    const qsizetype cut = path.lastIndexOf(separator_) + 1;
    return {held(path.left(cut)), held(path.mid(cut))};
}

PathStyle::SoundLocation PathStyle::splitSoundName(const QString& name, const QString& windowsDir) const
{
    if (name == QStringView(kNoSound))
        return {windowsDir + QStringLiteral("media") + separator_, QString()};
    // A network name ("\\server\share\...") is full as well, so it comes back whole from OK.
    const QString twoSeparators = QString(2, separator_);
    if (isFullPath(name) || name.startsWith(twoSeparators))
        return splitFullPath(name);
    // Relative: split after the last separator too, so "media\sub\a.wav" keeps its file
    // (cut after the first one, "sub\a.wav" would be a file name no folder can list).
    const SoundLocation below = splitFullPath(name);
    return {windowsDir + below.folder, below.file};
}

QString PathStyle::soundNameFor(const SoundLocation& location, const QString& windowsDir) const
{
    const QString name = held(location.folder == windowsDir ? location.file : location.folder + location.file);
    if (name.isEmpty() || name.endsWith(separator_))
        return QString::fromUtf16(kNoSound);
    return name;
}
