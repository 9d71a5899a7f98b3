#pragma once

#include <QString>

// Per-user store of application settings: texts by section and key.
// A missing key reads as the empty text; nothing is ever deleted.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString ReadSetting(const QString& section, const QString& key) = 0;
    // Throws PlatformError when the store cannot be written.
    virtual void WriteSetting(const QString& section, const QString& key, const QString& text) = 0;
};
