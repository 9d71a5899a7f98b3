#pragma once

#include <QString>

struct AppState;
class ClipboardService;
class Ui;
class TextPane;
class ImageBox;
class PicturePane;
class QLabel;

// The widgets of the view: the text pane, the bitmap image, the view pane and the
// caret-position indicator.
struct ViewWidgets {
    TextPane* Text1 = nullptr;
    ImageBox* Image5 = nullptr;
    PicturePane* Picture3 = nullptr;
    QLabel* Label5 = nullptr;
};

// Shows the clipboard or a memory of the current format, and the caret position.
class MemoryViewer {
public:
    MemoryViewer(AppState& state, ClipboardService& clipboard, Ui& ui, ViewWidgets widgets);

    // Items 0..2 the clipboard in that format, 3..11 memory item - 2 of the current format,
    // 12..20 change nothing but the indicator. Reports its own failures.
    void ShowItem(int item);
    void UpdateCaretPosition();
    // Empties the text pane and shows it (before the memory files are written).
    void showEmptyText();

private:

    AppState& state_;
    ClipboardService& clipboard_;
    Ui& ui_;
    ViewWidgets w_;
};
