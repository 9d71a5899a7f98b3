#pragma once

#include <QString>

// The program stores and shows the classic Japanese font names; on Linux they are
// substitutions for the fonts that exist (IPA fonts, else any CJK family).
void RegisterFontSubstitutions();

// The family every window is drawn in: one Gothic family with Latin, kana (full and half
// width) and kanji, so a line never mixes in a fallback font of another size. Empty when the
// machine has no Japanese font at all.
QString JapaneseUiFamily();

// Makes JapaneseUiFamily, at the size the desktop chose, the font of every window.
void UseJapaneseUiFont();
