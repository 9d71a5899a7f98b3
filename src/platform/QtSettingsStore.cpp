#include "platform/QtSettingsStore.h"

#include "platform/PlatformError.h"

#include <QStringList>

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Pastrel"), QStringLiteral("Pastrel")))
{
}

QtSettingsStore::QtSettingsStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

QtSettingsStore::~QtSettingsStore() = default;

QString QtSettingsStore::ReadSetting(const QString& section, const QString& key)
{
    const QVariant v = settings_->value(section + u'/' + key);
    // A value edited by hand without quotes, such as 0,1,2,99, comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

void QtSettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text)
{
    settings_->setValue(section + u'/' + key, text);
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw PlatformError(QStringLiteral(u"設定を保存できません。(%1)").arg(settings_->fileName()));
}

QString QtSettingsStore::fileName() const { return settings_->fileName(); }
