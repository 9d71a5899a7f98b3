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
