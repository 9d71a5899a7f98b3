#pragma once

// The program stores and shows the classic Japanese font names; on Linux they are
// substitutions for the fonts that exist (IPA fonts, else any CJK family).
void RegisterFontSubstitutions();
