#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One key of the store, and one text to store under a key.
struct SettingKey {
    QString section;
    QString key;
};
struct SettingText {
    QString section;
    QString key;
    QString text;
};

// Per-user store of application settings: texts by section and key.
// A missing key reads as the empty text; nothing is ever deleted.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString ReadSetting(const QString& section, const QString& key) = 0;
    // Throws PlatformError when the store cannot be written.
    virtual void WriteSetting(const QString& section, const QString& key, const QString& text) = 0;

    // Several keys with one look at the store: their texts in the order of keys. Here each key
    // in turn; a store that reads a file reads it once.
    virtual QStringList ReadSettings(const QList<SettingKey>& keys)
    {
        QStringList texts;
        texts.reserve(keys.size());
        for (const SettingKey& k : keys)
            texts << ReadSetting(k.section, k.key);
        return texts;
    }
    // Several keys in one go, in order (a key given twice keeps its last text). Here each in
    // turn, stopping at the first failing write; a store that writes a file rewrites it once,
    // with all of them or none.
    virtual void WriteSettings(const QList<SettingText>& texts)
    {
        for (const SettingText& t : texts)
            WriteSetting(t.section, t.key, t.text);
    }
};
