#pragma once

#include "platform/SettingsStore.h"

#include <QSettings>
#include <memory>

// The settings store as a per-user INI file: Pastrel/Pastrel.ini in the XDG config folder,
// one INI section per section name. QSettings locks the file and writes it atomically, so
// copies running side by side never tear it; each write is flushed at once so the last
// writer of a key wins, as with the registry.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    explicit QtSettingsStore(const QString& iniPath);
    ~QtSettingsStore() override;

    QString ReadSetting(const QString& section, const QString& key) override;
    void WriteSetting(const QString& section, const QString& key, const QString& text) override;

    QString fileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};
