#pragma once

#include "core/ToolbarOrder.h"

#include <QPointF>
#include <QString>
#include <array>
#include <functional>

struct AppState;
class ToolbarHost;

// Sizes of the toolbar pictures, in twips.
inline constexpr int kFaceSize = 375;    // 25 px faces, stretched
inline constexpr int kGlyphSize = 300;   // 20 px glyphs
inline constexpr int kOverlaySize = 300; // 20 px overlays
inline constexpr int kFaceTop = 45;
inline constexpr int kParkedTop = 1000; // below the strip, which clips it away
inline constexpr int kFirstLeft = 120;
inline constexpr int kSeparatorGap = 30;
inline constexpr int kRaisedOffset = 30;  // glyph inside a raised face
inline constexpr int kPressedOffset = 45; // glyph or overlay inside a pressed face

enum class ToolMouse { None, Left, Right, Middle };

// Overlays Image4(0..2).
enum ToolOverlay : int { kOverlayCopy = 0, kOverlayPaste = 1, kOverlayDelete = 2 };

// Where and whether each image of one button is drawn. Image1(i) and Image2(i) always share
// their place; all positions are twips inside the strip.
struct ButtonLook {
    int faceLeft = 0;
    int faceTop = 0;
    bool raisedVisible = false;  // Image1(i)
    bool pressedVisible = false; // Image2(i)
    int glyphLeft = 0;           // Image3(i)
    int glyphTop = 0;
    bool glyphVisible = true;

    bool operator==(const ButtonLook&) const = default;
};

struct OverlayLook {
    int left = 0;
    int top = 0;
    bool visible = false;

    bool operator==(const OverlayLook&) const = default;
};

// Label2, the button's name beside it. Its top is the strip's business.
struct NameLabelLook {
    QString text;
    double left = 0;
    bool visible = false;
};

struct ToolbarLook {
    std::array<ButtonLook, kItemCount> buttons;
    std::array<OverlayLook, 3> overlays;
    NameLabelLook nameLabel;
};

// Left of the name label for a button whose face starts at faceLeft: right of the button,
// or left of it when it would run past the strip's right end and there is room on the left.
double NameLabelLeft(double faceLeft, double faceWidth, double labelWidth, double stripInnerWidth);

// The toolbar's placement and its press / move / release rules, without any widget.
// Preconditions and actions go to the host; what the strip should draw is look().
class ToolbarMachine {
public:
    ToolbarMachine(const AppState& state, ToolbarHost& host);

    // The widget's measures: the auto-sized name label's width for a text, and the strip's
    // inner width, both in twips.
    std::function<double(const QString&)> measureNameLabel;
    std::function<double()> stripInnerWidth;
    // Puts button i as look() has it on screen at once. A release calls it before its
    // action, which may open a modal window or a message box.
    std::function<void(int item)> showNow;

    const ToolbarLook& look() const { return look_; }
    bool ToolPressActive() const { return toolPressActive_; }
    void clearToolPress() { toolPressActive_ = false; }

    // Places every button from the order and ends with the host's ApplyCurrentFormat.
    void LayoutToolbar(const ToolbarOrder& order);
    // The toolbar's half of ApplyCurrentFormat: the format buttons' faces and glyphs.
    void showCurrentFormat(int todayForm);
    void hideNameLabel() { look_.nameLabel.visible = false; }

    // Pointer events on button i; pos is in the face's frame, in twips.
    void press(int i, ToolMouse button, QPointF pos);
    void move(int i, ToolMouse button, QPointF pos);
    void release(int i, ToolMouse button, QPointF pos);

    static bool isOutsideFace(QPointF pos);

private:
    void acceptPress(int i, int overlay);
    void placeOverlay(int overlay, const ButtonLook& face);
    void showLookNow(int i);

    const AppState& state_;
    ToolbarHost& host_;
    ToolbarLook look_;
    bool toolPressActive_ = false;
};
