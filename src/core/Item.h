#pragma once

#include "platform/ClipFormat.h"

// ItemIndex 0..20, shared by the toolbar's buttons and the memory operations: 0..2 the
// clipboard in format 0..2 (also the format buttons), 3..11 memories 1..9 of the current
// format, 12..20 the command buttons.
inline constexpr int kItemCount = 21;
inline constexpr int kFirstMemoryItem = 3;
inline constexpr int kLastMemoryItem = 11;
inline constexpr int kFirstCommandItem = 12;
inline constexpr int kLastCommandItem = 20;

inline constexpr bool isFormatItem(int index) { return index >= 0 && index < kFirstMemoryItem; }
inline constexpr bool isMemoryItem(int index) { return index >= kFirstMemoryItem && index <= kLastMemoryItem; }
inline constexpr bool isCommandItem(int index) { return index >= kFirstCommandItem && index <= kLastCommandItem; }

// What the view shows and the memory operations work on: the clipboard in a format, or
// memory 1..9 of a format.
struct Item {
    ClipFormat format = kText;
    int memory = 0; // 0 for the clipboard

    static constexpr Item clipboard(ClipFormat f) { return {f, 0}; }
    static constexpr Item memoryOf(ClipFormat f, int n) { return {f, n}; }
    // Index 0..2 is the clipboard in that format, 3..11 a memory of the current format.
    static constexpr Item fromIndex(int index, ClipFormat current)
    {
        return isFormatItem(index) ? clipboard(ClipFormat(index)) : memoryOf(current, index - 2);
    }

    constexpr bool isClipboard() const { return memory == 0; }
    // The ItemIndex of this item while its format is current.
    constexpr int index() const { return isClipboard() ? int(format) : memory + 2; }

    constexpr bool operator==(const Item&) const = default;
};
