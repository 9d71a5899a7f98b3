#include "settings/Settings.h"

#include "core/AppState.h"
#include "platform/SettingsStore.h"
#include "settings/NumberText.h"
#include "platform/PathStyle.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {
QString S(const char16_t* s) { return QString::fromUtf16(s); }

QString read(SettingsStore& store, const char16_t* section, const char* key)
{
    return store.ReadSetting(S(section), QString::fromLatin1(key));
}
void write(SettingsStore& store, const char16_t* section, const char* key, const QString& text)
{
    store.WriteSetting(S(section), QString::fromLatin1(key), text);
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString trimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// The options that only take 1: anything else, an overflow too, gives 0.
int16_t readOneOrZero(SettingsStore& store, const char* key)
{
    return ReadRounded16(read(store, kSectionSettei, key)) == int16_t(1) ? 1 : 0;
}

bool readSwitch(SettingsStore& store, const char* key)
{
    return read(store, kSectionSettei, key) != u"0";
}

struct FontKeys {
    const char* name;
    const char* size;
    const char* bold;
    const char* italic;
    const char* strikethru;
    const char* underline;
    const char* color;
};
const FontKeys& fontKeys(FontRole role)
{
    static const FontKeys display{"ChildFontName", "ChildFontSize", "ChildFontBold", "ChildFontItalic",
                                  "ChildFontStrikethru", "ChildFontUnderline", "ChildColor"};
    static const FontKeys print{"PrintFontName", "PrintFontSize", "PrintFontBold", "PrintFontItalic",
                                "PrintFontStrikethru", "PrintFontUnderline", "PrintColor"};
    return role == FontRole::Display ? display : print;
}

// Exactly 1 turns a flag on; anything else leaves it as it is.
void readFontFlag(SettingsStore& store, const char* key, bool& flag)
{
    if (ReadNumber(read(store, kSectionFont, key)) == 1)
        flag = true;
}

// Fills order from text; false (order untouched) when a piece does not fit an entry.
bool parseInto(const QString& text, ToolbarOrder& order)
{
    const QStringList pieces = text.split(u',');
    const qsizetype count = std::min<qsizetype>(pieces.size(), kToolbarOrderSize);
    ToolbarOrder parsed = order;
    for (qsizetype i = 0; i < count; ++i) {
        const auto v = ReadRounded16(pieces[i]);
        if (!v)
            return false;
        parsed[i] = *v;
    }
    order = parsed;
    return true;
}
} // namespace

QString FlagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

QString PlaceText(double twips)
{
    const float value = static_cast<float>(twips);
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Shortest text that reads back as the same float, in plain notation: the reader knows no exponent.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString ToolbarOrderText(const ToolbarOrder& order)
{
    QStringList parts;
    for (const int16_t e : order) {
        parts << QString::number(e);
        if (e == kOrderEnd)
            break;
    }
    return parts.join(u',');
}

void WriteToolbarOrder(SettingsStore& store, const ToolbarOrder& order)
{
    write(store, kSectionSettei, "ToolBar", ToolbarOrderText(order));
}

void WriteSoundFiles(SettingsStore& store, const SoundEventTable& events)
{
    for (const SoundEvent& row : events)
        store.WriteSetting(S(kSectionSounds), row.key, row.file);
}

void WriteOptions(SettingsStore& store, const Options& o)
{
    const std::pair<const char*, int16_t> keys[] = {
        {"SecondStart", o.SecondStart}, {"TitleLogo", o.TitleLogo}, {"BotanVis", o.BotanVis}, {"Cyaret", o.Cyaret},
        {"WavPro", o.WavPro},           {"PosMemory", o.PosMemory}, {"Pastrel", o.Pastrel},
    };
    for (const auto& [key, value] : keys)
        write(store, kSectionSettei, key, QString::number(value));
}

void ParseToolbarOrder(const QString& text, ToolbarOrder& order)
{
    if (!parseInto(text, order))
        parseInto(S(kDefaultToolBarText), order);
}

void ReadFontSpec(SettingsStore& store, FontRole role, FontSpec& font)
{
    const FontKeys& k = fontKeys(role);
    const QString name = trimBlanks(read(store, kSectionFont, k.name));
    if (!name.isEmpty())
        font.name = name;
    // A size that rounds to 0 would be no font at all; it keeps the default like 0 does.
    const double size = ReadNumber(read(store, kSectionFont, k.size));
    if (size > 0) {
        if (const auto r = Rounded16(size); r && *r > 0)
            font.size = *r;
    }
    readFontFlag(store, k.bold, font.bold);
    readFontFlag(store, k.italic, font.italic);
    readFontFlag(store, k.strikethru, font.strikethru);
    readFontFlag(store, k.underline, font.underline);
    const double color = ReadNumber(read(store, kSectionFont, k.color));
    if (color > 0) {
        if (const auto r = RoundedU32(color); r && *r > 0)
            font.color = *r;
    }
}

void WriteFontSpec(SettingsStore& store, FontRole role, const FontSpec& font)
{
    const FontKeys& k = fontKeys(role);
    write(store, kSectionFont, k.name, font.name);
    write(store, kSectionFont, k.size, QString::number(font.size));
    write(store, kSectionFont, k.bold, FlagText(font.bold));
    write(store, kSectionFont, k.italic, FlagText(font.italic));
    write(store, kSectionFont, k.strikethru, FlagText(font.strikethru));
    write(store, kSectionFont, k.underline, FlagText(font.underline));
    write(store, kSectionFont, k.color, QString::number(font.color));
}

WindowPlace LoadSettings(SettingsStore& store, AppState& state, QSizeF screenTwips, int16_t defaultFontSize)
{
    const double screenW = screenTwips.width();
    const double screenH = screenTwips.height();

    // 1. Window place; width and height are checked against the left and top just taken.
    WindowPlace place;
    const double top = ReadNumber(read(store, kSectionPosition, "MainTop"));
    place.top = (top > 0 && top < screenH) ? top : 1500;
    const double left = ReadNumber(read(store, kSectionPosition, "MainLeft"));
    place.left = (left > 0 && left < screenW) ? left : 1500;
    const QString widthText = read(store, kSectionPosition, "MainWidth");
    if (trimBlanks(widthText).isEmpty()) {
        place.width = 5000;
    } else {
        const double w = ReadNumber(widthText);
        place.width = (w > 930 && w < screenW - place.left) ? w : screenW - place.left;
    }
    const QString heightText = read(store, kSectionPosition, "MainHeight");
    if (trimBlanks(heightText).isEmpty()) {
        place.height = 3000;
    } else {
        const double h = ReadNumber(heightText);
        place.height = (h > 390 && h < screenH - place.top) ? h : screenH - place.top;
    }
    const double ws = ReadNumber(read(store, kSectionPosition, "MainWindowState"));
    place.state = (ws == 1 || ws == 2) ? static_cast<int>(ws) : 0;

    // 2. Defaults in memory. SecondStart is read by the caller.
    state.ToolbarSwitch = true;
    state.StatusBarSwitch = true;
    state.SoundSwitch = true;
    state.options.PosMemory = 0;
    state.options.TitleLogo = 0;
    state.options.WavPro = 0;
    state.options.Cyaret = 0;
    state.options.Pastrel = 0;
    state.options.BotanVis = 0;
    state.TodayForm = 0;
    state.displayFont = FontSpec{S(kDisplayFontName), defaultFontSize, false, false, false, false, kColorWindowText};
    state.printFont = FontSpec{S(kPrintFontName), kPrintFontSize, false, false, false, false, kColorWindowText};

    // 3. Switches: only the exact text "0" turns one off.
    state.ToolbarSwitch = readSwitch(store, "ToolVis");
    state.StatusBarSwitch = readSwitch(store, "StatasVis");
    state.SoundSwitch = readSwitch(store, "SoundVis");

    // 4. Sound files.
    const PathStyle& style = PathStyle::native();
    for (SoundEvent& row : state.soundEvents) {
        const QString text = store.ReadSetting(S(kSectionSounds), row.key);
        if (!text.isEmpty())
            row.file = style.heldSoundName(text);
    }

    // 5.-7. Options and the current format.
    state.options.PosMemory = readOneOrZero(store, "PosMemory");
    state.options.TitleLogo = readOneOrZero(store, "TitleLogo");
    state.options.WavPro = readOneOrZero(store, "WavPro");
    state.options.Cyaret = readOneOrZero(store, "Cyaret");
    // A format outside 0..2 would index past the memories.
    const auto format = ReadRounded16(read(store, kSectionSettei, "TodayForm"));
    state.TodayForm = (format && *format >= 0 && *format <= 2) ? *format : 0;
    state.options.Pastrel = readOneOrZero(store, "Pastrel");
    state.options.BotanVis = readOneOrZero(store, "BotanVis");

    // 8. Fonts.
    ReadFontSpec(store, FontRole::Display, state.displayFont);
    ReadFontSpec(store, FontRole::Print, state.printFont);

    // 9. Toolbar order.
    QString toolBar = read(store, kSectionSettei, "ToolBar");
    if (toolBar.isEmpty())
        toolBar = S(kDefaultToolBarText);
    ParseToolbarOrder(toolBar, state.toolbarOrder);

    return place;
}

int16_t ReadSecondStart(SettingsStore& store)
{
    return ReadRounded16(read(store, kSectionSettei, "SecondStart")).value_or(0);
}

void SaveSettings(SettingsStore& store, const AppState& state, const WindowPlace& current)
{
    if (state.options.PosMemory == 0) {
        // Only a normal window has a place worth keeping; min/max keep the last normal one.
        if (current.state == 0) {
            write(store, kSectionPosition, "MainTop", PlaceText(current.top));
            write(store, kSectionPosition, "MainLeft", PlaceText(current.left));
            write(store, kSectionPosition, "MainWidth", PlaceText(current.width));
            write(store, kSectionPosition, "MainHeight", PlaceText(current.height));
        }
        write(store, kSectionPosition, "MainWindowState", QString::number(current.state));
    }
    write(store, kSectionSettei, "TodayForm", QString::number(state.TodayForm));
    write(store, kSectionSettei, "ToolVis", FlagText(state.ToolbarSwitch));
    write(store, kSectionSettei, "StatasVis", FlagText(state.StatusBarSwitch));
    write(store, kSectionSettei, "SoundVis", FlagText(state.SoundSwitch));
}
