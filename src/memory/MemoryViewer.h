#pragma once

#include "core/Item.h"

#include <QString>
#include <optional>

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

    // Shows the item and records it. Reports its own failures.
    void ShowItem(Item item);
    // By ItemIndex, as the toolbar's buttons have it: 0..11 as Item::fromIndex, 12..20 change
    // nothing but the indicator.
    void ShowItem(int index);
    // What the view shows; none before the first ShowItem and after showEmptyText.
    std::optional<Item> shownItem() const { return shown_; }
    // A bitmap or a metafile, of the clipboard or a memory: the text pane is hidden and its
    // text, though kept, is no part of the view.
    bool showsPicture() const { return shown_ && shown_->format != kText; }
    // Leaves the indicator at "    0:    0" while a picture is shown.
    void UpdateCaretPosition();
    // Empties the text pane and shows it (before the memory files are written).
    void showEmptyText();

private:
    void setIndicatorForView();

    AppState& state_;
    ClipboardService& clipboard_;
    Ui& ui_;
    ViewWidgets w_;
    std::optional<Item> shown_;
};
