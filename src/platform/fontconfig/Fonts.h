#pragma once

#include <QString>

#include <thread>

// The program stores and shows the classic Japanese font names; on Linux they are
// substitutions for the fonts that exist (IPA fonts, else any CJK family).
void RegisterFontSubstitutions();

// The family every window is drawn in: one Gothic family with Latin, kana (full and half
// width) and kanji, so a line never mixes in a fallback font of another size. Empty when the
// machine has no Japanese font at all.
QString JapaneseUiFamily();

// Whether an installed font draws Japanese (kana and kanji); without one every text of the
// program shows as boxes.
bool JapaneseFontInstalled();

// Makes JapaneseUiFamily, at the size the desktop chose, the font of every window.
void UseJapaneseUiFont();

// Reads the system's font configuration (its files and caches) on a thread of its own, begun
// before the application connects to the display, which is mostly waiting; the first font
// lookup would otherwise read it on the window's thread after that. wait() before any font
// is used; the destructor waits too.
class FontConfigurationAhead {
public:
    FontConfigurationAhead();
    ~FontConfigurationAhead();
    FontConfigurationAhead(const FontConfigurationAhead&) = delete;
    FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;
    void wait();

private:
    std::thread thread_;
};
