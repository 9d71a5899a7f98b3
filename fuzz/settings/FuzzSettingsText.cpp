// The settings file: any bytes load as settings with defaults or checked values, and a
// write into such a file keeps the value exactly. Several keys read or written in one pass
// give what one key after the other would.
#include "core/AppState.h"
#include "platform/ini/QtSettingsStore.h"
#include "settings/Settings.h"

#include <cstdint>
#include <cstdlib>

namespace {
class BytesStore : public SettingsStore {
public:
    explicit BytesStore(QByteArray ini) : ini_(std::move(ini)) {}
    QString ReadSetting(const QString& section, const QString& key) override
    {
        return QtSettingsStore::valueIn(ini_, section, key);
    }
    void WriteSetting(const QString& section, const QString& key, const QString& text) override
    {
        ini_ = QtSettingsStore::withValue(ini_, section, key, text);
    }
    QStringList ReadSettings(const QList<SettingKey>& keys) override
    {
        const QStringList texts = QtSettingsStore::valuesIn(ini_, keys);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (texts.value(i) != ReadSetting(keys[i].section, keys[i].key))
                std::abort();
        }
        return texts;
    }
    void WriteSettings(const QList<SettingText>& texts) override
    {
        QByteArray oneByOne = ini_;
        for (const SettingText& t : texts)
            oneByOne = QtSettingsStore::withValue(oneByOne, t.section, t.key, t.text);
        ini_ = QtSettingsStore::withValues(ini_, texts);
        if (ini_ != oneByOne)
            std::abort();
    }

private:
    QByteArray ini_;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BytesStore store(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    AppState state;
    const WindowPlace place = LoadSettings(store, state, QSizeF(19200, 14400), 9);
    // The window lies on the screen, at its edge at most.
    if (place.top < 0 || place.left < 0 || place.width <= 0 || place.height <= 0 || place.left + place.width > 19200
        || place.top + place.height > 14400 || state.TodayForm < 0 || state.TodayForm > 2)
        std::abort();
    // A save at exit, then keys of a section that may or may not be there, one twice.
    SaveSettings(store, state, place);
    store.WriteSettings({{QStringLiteral("Settei"), QStringLiteral("ToolVis"), QStringLiteral("1")},
                         {QStringLiteral("New"), QStringLiteral("A"), QStringLiteral(" a ")},
                         {QStringLiteral("settei"), QStringLiteral("toolvis"), QStringLiteral("0")},
                         {QStringLiteral("Font"), QStringLiteral("ChildColor"), QStringLiteral("255")}});
    const QString value = QStringLiteral(u"値 \"with\" = ; # [x]\t ");
    store.WriteSetting(QStringLiteral("Settei"), QStringLiteral("Fuzz"), value);
    if (store.ReadSetting(QStringLiteral("Settei"), QStringLiteral("Fuzz")) != value)
        std::abort();
    return 0;
}
