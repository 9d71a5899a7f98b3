#pragma once

#include "core/FontSpec.h"
#include "core/Options.h"
#include "core/SoundEventTable.h"
#include "core/ToolbarOrder.h"

#include <QSizeF>
#include <QString>
#include <cstdint>

class SettingsStore;
struct AppState;

// Sections of the store.
inline constexpr char16_t kSectionPosition[] = u"Position";
inline constexpr char16_t kSectionSettei[] = u"Settei";
inline constexpr char16_t kSectionSounds[] = u"Sounds";
inline constexpr char16_t kSectionFont[] = u"Font";

inline constexpr char16_t kDefaultToolBarText[] = u"0,1,2,98,3,4,5,6,7,8,9,10,11,99";
inline constexpr char16_t kDisplayFontName[] = u"ＭＳ ゴシック";
inline constexpr char16_t kPrintFontName[] = u"System";
inline constexpr int16_t kPrintFontSize = 8;

// The main window's size when none is stored, and the least it comes back at when a stored
// place must be moved onto the screen.
inline constexpr double kDefaultWindowWidth = 5000;
inline constexpr double kDefaultWindowHeight = 3000;

// Place of the main window in twips, and its state: 0 normal, 1 minimised, 2 maximised.
struct WindowPlace {
    double top = 1500;
    double left = 1500;
    double width = kDefaultWindowWidth;
    double height = kDefaultWindowHeight;
    int state = 0;

    bool operator==(const WindowPlace&) const = default;
};

// Reads every setting once at start, with one look at the store, into the state (switches,
// options, sound files, both fonts, TodayForm, toolbarOrder; SecondStart last, as a rounded
// number, 0 when it does not fit) and returns the checked window place, which lies on the
// screen at no less than the default size (or the whole screen, if smaller).
// The sound rows must hold their defaults and keys already. Bad texts give defaults, never a throw.
WindowPlace LoadSettings(SettingsStore& store, AppState& state, QSizeF screenTwips, int16_t defaultFontSize);

// Writes the window place (when PosMemory is clear; the four place keys only in the normal
// state), then TodayForm and the three switches, in one go (WriteSettings).
void SaveSettings(SettingsStore& store, const AppState& state, const WindowPlace& current);

// The ToolBar text: up to 61 comma-separated pieces into entries 0.., each rounded; entries
// that no piece reaches keep their value. A piece too large for an entry makes the default
// text stand for the whole key.
void ParseToolbarOrder(const QString& text, ToolbarOrder& order);
// The ToolBar text: the entries up to and including the first 99, joined by commas ("99" for
// an empty toolbar; all 61 entries when no 99 comes).
QString ToolbarOrderText(const ToolbarOrder& order);

// Value forms of the writers.
QString FlagText(bool on);
// Decimal text of the single-precision value, no blanks and no exponent ("1500", "-150.5").
QString PlaceText(double twips);

// The writers of the dialogs' OK buttons. Each writes its keys in their fixed order in one go
// (WriteSettings: the settings file is rewritten once, with all of them or none).
// ToolBar in section Settei.
void WriteToolbarOrder(SettingsStore& store, const ToolbarOrder& order);
// The four sound files in row order, in section Sounds, as held (lower case, or "not").
void WriteSoundFiles(SettingsStore& store, const SoundEventTable& events);
// The seven options in the order SecondStart, TitleLogo, BotanVis, Cyaret, WavPro, PosMemory,
// Pastrel, each as its decimal value.
void WriteOptions(SettingsStore& store, const Options& options);

enum class FontRole { Display, Print };
// Reads one font record over the defaults in font (only the keys that pass their checks).
void ReadFontSpec(SettingsStore& store, FontRole role, FontSpec& font);
// The seven keys of a record, in the order name, size, bold, italic, strikethru, underline, colour.
void WriteFontSpec(SettingsStore& store, FontRole role, const FontSpec& font);
