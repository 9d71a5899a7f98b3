#pragma once

#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QString>

// The settings store as a per-user INI file, Pastrel/Pastrel.ini in the XDG config folder, one
// INI section per section name. Values are exact texts: a value that plain INI would bend
// (blanks at its ends, a leading quote, control characters, bytes that are no UTF-8 text, as
// ByteText holds them) is written quoted with escapes.
// Every write takes a lock beside the file, re-reads it, changes only its own lines and
// replaces the file atomically, so copies running side by side never tear it or lose each
// other's keys; the last writer of a key wins, as with the registry. Lines it does not
// understand are kept as they are. ReadSettings and WriteSettings read (and rewrite) the file
// once for all their keys, and the text is gone through once, however large it is.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    explicit QtSettingsStore(const QString& iniPath);
    ~QtSettingsStore() override;

    QString ReadSetting(const QString& section, const QString& key) override;
    void WriteSetting(const QString& section, const QString& key, const QString& text) override;
    QStringList ReadSettings(const QList<SettingKey>& keys) override;
    void WriteSettings(const QList<SettingText>& texts) override;

    QString fileName() const { return path_; }

    // The text form, on its own for tests and fuzzing. Section and key names match without
    // regard to ASCII case; the first matching line counts.
    static QString valueIn(const QByteArray& ini, const QString& section, const QString& key);
    static QByteArray withValue(const QByteArray& ini, const QString& section, const QString& key,
                                const QString& text);
    // The same for several keys in one pass: as valueIn of each, and as withValue of each in turn.
    static QStringList valuesIn(const QByteArray& ini, const QList<SettingKey>& keys);
    static QByteArray withValues(const QByteArray& ini, const QList<SettingText>& texts);

private:
    QString path_;
};
