#pragma once

#include "core/Item.h"

struct AppState;
class ClipboardService;
class Ui;
class TextPane;
class MemoryViewer;
class SkipReport;

// The commands that move contents between the clipboard and the memories of the current
// format. Each reports its own failures once, at its end.
class MemoryCommands {
public:
    MemoryCommands(AppState& state, ClipboardService& clipboard, Ui& ui, MemoryViewer& viewer,
                   TextPane& pane);

    // Memory items only; the others are left alone.
    void CopyToClipboard(Item item);
    void PasteToMemory(Item item);
    // A memory becomes empty; the clipboard item clears the clipboard of all its formats.
    void DeleteItem(Item item);
    void DeleteAllMemories();
    // The text pane's selection onto the clipboard; nothing while a picture is shown.
    void CopySelection();
    bool IsMemoryEmpty(Item item) const;
    // Cut: copy, then empty. A memory whose copy failed is kept, since its content would
    // then exist nowhere else.
    void CutMemory(Item item);

private:
    // Puts the memory onto the clipboard; false when that failed.
    bool copyStep(Item item, SkipReport& report);

    AppState& state_;
    ClipboardService& clipboard_;
    Ui& ui_;
    MemoryViewer& viewer_;
    TextPane& pane_;
};
