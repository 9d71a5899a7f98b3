#include "settings/Settings.h"

#include "core/AppState.h"
#include "platform/Logging.h"
#include "platform/SettingsStore.h"
#include "settings/NumberText.h"
#include "platform/PathStyle.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {
QString S(const char16_t* s) { return QString::fromUtf16(s); }

SettingKey keyOf(const char16_t* section, const char* key) { return {S(section), QString::fromLatin1(key)}; }
SettingText textOf(const char16_t* section, const char* key, const QString& text)
{
    return {S(section), QString::fromLatin1(key), text};
}

// Texts read with one look at the store, found again by the names they were asked for.
class Texts {
public:
    Texts(SettingsStore& store, QList<SettingKey> keys) : keys_(std::move(keys)), texts_(store.ReadSettings(keys_)) {}

    QString operator()(const QString& section, const QString& key) const
    {
        for (qsizetype i = 0; i < keys_.size(); ++i) {
            if (keys_[i].section == section && keys_[i].key == key)
                return texts_.value(i);
        }
        return QString();
    }
    QString operator()(const char16_t* section, const char* key) const
    {
        return (*this)(S(section), QString::fromLatin1(key));
    }

private:
    QList<SettingKey> keys_;
    QStringList texts_;
};

void keptDefault(const char16_t* section, const char* key, const QString& text)
{
    qCWarning(lcSettings).noquote() << QStringLiteral("Setting [%1] %2=%3 is out of range; the default is used")
                                           .arg(S(section), QString::fromLatin1(key), text);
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
int16_t readOneOrZero(const Texts& read, const char* key)
{
    return ReadRounded16(read(kSectionSettei, key)) == int16_t(1) ? 1 : 0;
}

bool readSwitch(const Texts& read, const char* key)
{
    return read(kSectionSettei, key) != u"0";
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
void readFontFlag(const Texts& read, const char* key, bool& flag)
{
    if (ReadNumber(read(kSectionFont, key)) == 1)
        flag = true;
}

void addFontKeys(FontRole role, QList<SettingKey>& keys)
{
    const FontKeys& k = fontKeys(role);
    for (const char* key : {k.name, k.size, k.bold, k.italic, k.strikethru, k.underline, k.color})
        keys << keyOf(kSectionFont, key);
}

void readFontSpec(const Texts& read, FontRole role, FontSpec& font)
{
    const FontKeys& k = fontKeys(role);
    const QString name = trimBlanks(read(kSectionFont, k.name));
    if (!name.isEmpty())
        font.name = name;
    // A size that rounds to 0 would be no font at all; it keeps the default like 0 does.
    const double size = ReadNumber(read(kSectionFont, k.size));
    if (size > 0) {
        if (const auto r = Rounded16(size); r && *r > 0)
            font.size = *r;
        else
            keptDefault(kSectionFont, k.size, read(kSectionFont, k.size));
    } else if (size < 0) {
        keptDefault(kSectionFont, k.size, read(kSectionFont, k.size));
    }
    readFontFlag(read, k.bold, font.bold);
    readFontFlag(read, k.italic, font.italic);
    readFontFlag(read, k.strikethru, font.strikethru);
    readFontFlag(read, k.underline, font.underline);
    const double color = ReadNumber(read(kSectionFont, k.color));
    if (color > 0) {
        if (const auto r = RoundedU32(color); r && *r > 0)
            font.color = *r;
    }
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
    store.WriteSettings({textOf(kSectionSettei, "ToolBar", ToolbarOrderText(order))});
}

void WriteSoundFiles(SettingsStore& store, const SoundEventTable& events)
{
    QList<SettingText> texts;
    for (const SoundEvent& row : events)
        texts << SettingText{S(kSectionSounds), row.key, row.file};
    store.WriteSettings(texts);
}

void WriteOptions(SettingsStore& store, const Options& o)
{
    const std::pair<const char*, int16_t> keys[] = {
        {"SecondStart", o.SecondStart}, {"TitleLogo", o.TitleLogo}, {"BotanVis", o.BotanVis}, {"Cyaret", o.Cyaret},
        {"WavPro", o.WavPro},           {"PosMemory", o.PosMemory}, {"Pastrel", o.Pastrel},
    };
    QList<SettingText> texts;
    for (const auto& [key, value] : keys)
        texts << textOf(kSectionSettei, key, QString::number(value));
    store.WriteSettings(texts);
}

void ParseToolbarOrder(const QString& text, ToolbarOrder& order)
{
    if (!parseInto(text, order)) {
        keptDefault(kSectionSettei, "ToolBar", text);
        parseInto(S(kDefaultToolBarText), order);
    }
}

void ReadFontSpec(SettingsStore& store, FontRole role, FontSpec& font)
{
    QList<SettingKey> keys;
    addFontKeys(role, keys);
    readFontSpec(Texts(store, keys), role, font);
}

void WriteFontSpec(SettingsStore& store, FontRole role, const FontSpec& font)
{
    const FontKeys& k = fontKeys(role);
    store.WriteSettings({
        textOf(kSectionFont, k.name, font.name),
        textOf(kSectionFont, k.size, QString::number(font.size)),
        textOf(kSectionFont, k.bold, FlagText(font.bold)),
        textOf(kSectionFont, k.italic, FlagText(font.italic)),
        textOf(kSectionFont, k.strikethru, FlagText(font.strikethru)),
        textOf(kSectionFont, k.underline, FlagText(font.underline)),
        textOf(kSectionFont, k.color, QString::number(font.color)),
    });
}

namespace {
// One axis of the window place: the stored size when it is above the smallest and fits beside
// the start; otherwise (no size, too small, too large) a size of its own that lies on the
// screen, moved towards the start of the axis as far as it must, never smaller than the
// default size (nor larger than the screen). A place saved on a larger screen thus comes back
// whole, not as a sliver at the edge.
void FitOnScreen(const QString& sizeText, double smallest, double defaultSize, double screen, double& start,
                 double& size)
{
    const bool blank = trimBlanks(sizeText).isEmpty();
    const double stored = blank ? 0 : ReadNumber(sizeText);
    if (!blank && stored > smallest && stored <= screen - start) {
        size = stored;
        return;
    }
    // No size asks for the default; one too small for the room right of or below the start.
    const double wanted = blank ? defaultSize : stored > smallest ? stored : screen - start;
    size = std::min(std::max(wanted, defaultSize), screen);
    if (start + size > screen)
        start = screen - size;
}
} // namespace

WindowPlace LoadSettings(SettingsStore& store, AppState& state, QSizeF screenTwips, int16_t defaultFontSize)
{
    const double screenW = screenTwips.width();
    const double screenH = screenTwips.height();

    // Every key of the start in one look at the store, in the order they are used.
    QList<SettingKey> keys;
    for (const char* key : {"MainTop", "MainLeft", "MainWidth", "MainHeight", "MainWindowState"})
        keys << keyOf(kSectionPosition, key);
    for (const char* key : {"ToolVis", "StatasVis", "SoundVis"})
        keys << keyOf(kSectionSettei, key);
    for (const SoundEvent& row : state.soundEvents)
        keys << SettingKey{S(kSectionSounds), row.key};
    for (const char* key : {"PosMemory", "TitleLogo", "WavPro", "Cyaret", "TodayForm", "Pastrel", "BotanVis"})
        keys << keyOf(kSectionSettei, key);
    addFontKeys(FontRole::Display, keys);
    addFontKeys(FontRole::Print, keys);
    for (const char* key : {"ToolBar", "SecondStart"})
        keys << keyOf(kSectionSettei, key);
    const Texts read(store, keys);

    // 1. Window place; width and height are checked against the left and top just taken.
    WindowPlace place;
    const double top = ReadNumber(read(kSectionPosition, "MainTop"));
    place.top = (top > 0 && top < screenH) ? top : 1500;
    const double left = ReadNumber(read(kSectionPosition, "MainLeft"));
    place.left = (left > 0 && left < screenW) ? left : 1500;
    FitOnScreen(read(kSectionPosition, "MainWidth"), 930, kDefaultWindowWidth, screenW, place.left, place.width);
    FitOnScreen(read(kSectionPosition, "MainHeight"), 390, kDefaultWindowHeight, screenH, place.top, place.height);
    const double ws = ReadNumber(read(kSectionPosition, "MainWindowState"));
    place.state = (ws == 1 || ws == 2) ? static_cast<int>(ws) : 0;

    // 2. Defaults in memory.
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
    state.ToolbarSwitch = readSwitch(read, "ToolVis");
    state.StatusBarSwitch = readSwitch(read, "StatasVis");
    state.SoundSwitch = readSwitch(read, "SoundVis");

    // 4. Sound files.
    const PathStyle& style = PathStyle::native();
    for (SoundEvent& row : state.soundEvents) {
        const QString text = read(S(kSectionSounds), row.key);
        if (!text.isEmpty())
            row.file = style.heldSoundName(text);
    }

    // 5.-7. Options and the current format.
    state.options.PosMemory = readOneOrZero(read, "PosMemory");
    state.options.TitleLogo = readOneOrZero(read, "TitleLogo");
    state.options.WavPro = readOneOrZero(read, "WavPro");
    state.options.Cyaret = readOneOrZero(read, "Cyaret");
    // A format outside 0..2 would index past the memories.
    const auto format = ReadRounded16(read(kSectionSettei, "TodayForm"));
    state.TodayForm = (format && *format >= 0 && *format <= 2) ? *format : 0;
    if (!read(kSectionSettei, "TodayForm").isEmpty() && state.TodayForm != format)
        keptDefault(kSectionSettei, "TodayForm", read(kSectionSettei, "TodayForm"));
    state.options.Pastrel = readOneOrZero(read, "Pastrel");
    state.options.BotanVis = readOneOrZero(read, "BotanVis");

    // 8. Fonts.
    readFontSpec(read, FontRole::Display, state.displayFont);
    readFontSpec(read, FontRole::Print, state.printFont);

    // 9. Toolbar order.
    QString toolBar = read(kSectionSettei, "ToolBar");
    if (toolBar.isEmpty())
        toolBar = S(kDefaultToolBarText);
    ParseToolbarOrder(toolBar, state.toolbarOrder);

    // 10. SecondStart: rounded, 0 when it does not fit.
    state.options.SecondStart = ReadRounded16(read(kSectionSettei, "SecondStart")).value_or(0);
    return place;
}

void SaveSettings(SettingsStore& store, const AppState& state, const WindowPlace& current)
{
    QList<SettingText> texts;
    if (state.options.PosMemory == 0) {
        // Only a normal window has a place worth keeping; min/max keep the last normal one.
        if (current.state == 0) {
            texts << textOf(kSectionPosition, "MainTop", PlaceText(current.top))
                  << textOf(kSectionPosition, "MainLeft", PlaceText(current.left))
                  << textOf(kSectionPosition, "MainWidth", PlaceText(current.width))
                  << textOf(kSectionPosition, "MainHeight", PlaceText(current.height));
        }
        texts << textOf(kSectionPosition, "MainWindowState", QString::number(current.state));
    }
    texts << textOf(kSectionSettei, "TodayForm", QString::number(state.TodayForm))
          << textOf(kSectionSettei, "ToolVis", FlagText(state.ToolbarSwitch))
          << textOf(kSectionSettei, "StatasVis", FlagText(state.StatusBarSwitch))
          << textOf(kSectionSettei, "SoundVis", FlagText(state.SoundSwitch));
    store.WriteSettings(texts);
}
