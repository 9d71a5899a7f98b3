#pragma once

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

    void CopyToClipboard(int item);
    void PasteToMemory(int item);
    void DeleteItem(int item);
    void DeleteAllMemories();
    void CopySelection();
    bool IsMemoryEmpty(int item) const;
    // Cut of memory n: copy, then empty. A memory whose copy failed is kept, since its
    // content would then exist nowhere else.
    void CutMemory(int n);

private:
    // Puts the memory onto the clipboard; false when that failed.
    bool copyStep(int item, SkipReport& report);

    AppState& state_;
    ClipboardService& clipboard_;
    Ui& ui_;
    MemoryViewer& viewer_;
    TextPane& pane_;
};
