/*
 * Keeps settings in a map keyed by section and key together. Code under test goes through
 * ReadSetting and WriteSetting, while set and get let a test prepare and inspect the same values.
 */
#pragma once

#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Settings in memory, with a log of writes in order. readOnly makes writes fail.
class MemorySettingsStore : public SettingsStore {
public:
    QMap<QPair<QString, QString>, QString> values;
    QStringList writes; // "Section/Key=value", in order
    bool readOnly = false;

    QString ReadSetting(const QString& section, const QString& key) override
    {
        return values.value({section, key});
    }
    void WriteSetting(const QString& section, const QString& key, const QString& text) override
    {
        // Throwing first leaves both the map and the log untouched.
        if (readOnly)
            throw PlatformError(QStringLiteral(u"設定を書き込めません。"));
        values[{section, key}] = text;
        writes << section + u'/' + key + u'=' + text;
    }
    // Bypasses readOnly and the log, so values prepared here do not show up in writes.
    void set(const QString& section, const QString& key, const QString& text) { values[{section, key}] = text; }
    QString get(const QString& section, const QString& key) const { return values.value({section, key}); }
};
