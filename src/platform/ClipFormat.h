#pragma once

// The program's three formats. The clipboard format number of a ClipFormat is always it + 1.
enum ClipFormat : int { kText = 0, kBitmap = 1, kMetafile = 2 };

inline constexpr int kCfText = 1;
inline constexpr int kCfBitmap = 2;
inline constexpr int kCfMetafile = 3;
