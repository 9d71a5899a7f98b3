/*
 * Turns a button order and pointer events into a description of what the toolbar shows and into
 * calls on the host. LayoutToolbar sets the places; press, move and release then change visibility
 * and offsets in look_. For memory and command buttons an accepted press sets toolPressActive_,
 * and a release acts only while that is set. Format buttons take effect on the press itself and
 * use the visible delete overlay, not the flag, to remember a pending right click.
 */
#include "toolbar/ToolbarMachine.h"

#include "core/AppState.h"
#include "toolbar/ToolbarHost.h"

namespace {
bool isFormatButton(int i) { return i >= 0 && i <= 2; }
bool isMemoryButton(int i) { return i >= 3 && i <= 11; }
bool isCommandButton(int i) { return i >= 12 && i <= 20; }
bool isButton(int i) { return i >= 0 && i < kItemCount; }
} // namespace

double NameLabelLeft(double faceLeft, double faceWidth, double labelWidth, double stripInnerWidth)
{
    // With a face 375 wide, a label of 600 and a strip of 6000, a face at 120 puts the label at
    // 525. A face at 5000 would put it at 5405, ending at 6005 and so past 5940, and the label
    // goes left to 4370.
    const double right = faceLeft + faceWidth + 30;
    const double left = faceLeft - labelWidth - 30;
    if (right + labelWidth > stripInnerWidth - 60 && left > 0)
        return left;
    return right; // may be cut off by a narrow window
}

ToolbarMachine::ToolbarMachine(const AppState& state, ToolbarHost& host) : state_(state), host_(host)
{
    // Before the first layout nothing is on the strip.
    for (ButtonLook& b : look_.buttons) {
        b.faceTop = kParkedTop;
        b.glyphTop = kParkedTop;
    }
}

bool ToolbarMachine::isOutsideFace(QPointF pos)
{
    // The edges count as inside.
    return pos.x() < 0 || pos.x() > kFaceSize || pos.y() < 0 || pos.y() > kFaceSize;
}

void ToolbarMachine::LayoutToolbar(const ToolbarOrder& order)
{
    // Park everything; a parked button keeps its left, and only the raised face is made
    // visible, as the pressed faces and glyphs keep what they showed.
    for (ButtonLook& b : look_.buttons) {
        b.faceTop = kParkedTop;
        b.glyphTop = kParkedTop;
        b.raisedVisible = true;
    }
    // The order 0, 98, 3, 99 puts button 0 at 120 and button 3 at 525: 120 + 375 for the face, +
    // 30 for the separator.
    int x = kFirstLeft;
    for (const int16_t entry : order) {
        if (entry == kOrderEnd)
            break;
        if (entry == kOrderSeparator) {
            x += kSeparatorGap;
        } else if (isButton(entry)) {
            // An item listed twice ends up at its last place, and the earlier place stays as a
            // gap.
            ButtonLook& b = look_.buttons[entry];
            b.faceLeft = x;
            b.faceTop = kFaceTop;
            b.glyphLeft = x + kRaisedOffset;
            b.glyphTop = kFaceTop + kRaisedOffset;
            x += kFaceSize;
        }
        // anything else names no button and takes no room
    }
    // This must come last: the format buttons were all just laid out as raised, and
    // showCurrentFormat works from their new face positions.
    host_.ApplyCurrentFormat();
}

void ToolbarMachine::showCurrentFormat(int todayForm)
{
    for (int i = 0; i <= 2; ++i) {
        ButtonLook& b = look_.buttons[i];
        const bool current = i == todayForm;
        b.pressedVisible = current;
        b.raisedVisible = !current;
        // After a layout a shown glyph's top is 75. The current format needs 45 + 45 = 90, so its
        // glyph moves, while the others already match 45 + 30.
        const int offset = current ? kPressedOffset : kRaisedOffset;
        // A glyph already in place is left alone (also its visibility), so nothing flickers.
        if (b.glyphTop != b.faceTop + offset) {
            b.glyphLeft = b.faceLeft + offset;
            b.glyphTop = b.faceTop + offset;
            b.glyphVisible = true;
        }
    }
}

void ToolbarMachine::placeOverlay(int overlay, const ButtonLook& face)
{
    OverlayLook& o = look_.overlays[overlay];
    o.left = face.faceLeft + kPressedOffset;
    o.top = face.faceTop + kPressedOffset;
    o.visible = true;
}

void ToolbarMachine::showLookNow(int i)
{
    // Calling an empty std::function throws, so an unset callback is skipped.
    if (showNow)
        showNow(i);
}

void ToolbarMachine::acceptPress(int i, int overlay)
{
    ButtonLook& b = look_.buttons[i];
    toolPressActive_ = true;
    b.raisedVisible = false;
    b.pressedVisible = true;
    // An overlay takes the glyph's place; -1 means there is none, and the glyph itself moves to
    // the pressed offset.
    if (overlay >= 0) {
        b.glyphVisible = false;
        placeOverlay(overlay, b);
    } else {
        b.glyphLeft = b.faceLeft + kPressedOffset;
        b.glyphTop = b.faceTop + kPressedOffset;
        b.glyphVisible = true;
    }
}

void ToolbarMachine::press(int i, ToolMouse button, QPointF)
{
    if (!isButton(i) || !host_.menusEnabled())
        return;
    if (isFormatButton(i)) {
        if (button != ToolMouse::Left && button != ToolMouse::Right)
            return;
        host_.setTodayForm(i);
        host_.ApplyCurrentFormat();
        // Clipboard formats count from 1, items from 0. The overlay comes after
        // ApplyCurrentFormat, which may make the glyph visible again.
        if (button == ToolMouse::Right && host_.ClipboardHasFormat(i + 1)) {
            placeOverlay(kOverlayDelete, look_.buttons[i]);
            look_.buttons[i].glyphVisible = false;
        }
        return;
    }
    if (isMemoryButton(i)) {
        switch (button) {
        case ToolMouse::Left:
        case ToolMouse::Middle:
            // A refused press neither sets the flag nor changes the look.
            if (!host_.IsMemoryEmpty(i))
                acceptPress(i, button == ToolMouse::Left ? kOverlayCopy : kOverlayDelete);
            break;
        case ToolMouse::Right:
            // Pasting depends on the chosen format, not on the button: TodayForm 2 asks for
            // clipboard format 3.
            if (host_.ClipboardHasFormat(state_.TodayForm + 1))
                acceptPress(i, kOverlayPaste);
            break;
        case ToolMouse::None:
            break;
        }
        return;
    }
    if (button == ToolMouse::Left)
        acceptPress(i, -1);
}

void ToolbarMachine::move(int i, ToolMouse button, QPointF pos)
{
    if (!isButton(i))
        return;
    if (!host_.menusEnabled()) {
        host_.ClearHint();
        return;
    }
    if (isOutsideFace(pos)) {
        // Restores the look and cancels the press without its action.
        release(i, button, pos);
        return;
    }
    const QString& hint = state_.ToolHints[i];
    // The hint text marks the button as already handled, so further moves over it skip the label
    // and ShowItem.
    if (host_.hint() == hint)
        return;
    NameLabelLook& label = look_.nameLabel;
    if (state_.options.BotanVis == 0) {
        label.text = state_.ToolNames[i];
        const double width = measureNameLabel ? measureNameLabel(label.text) : 0;
        const double inner = stripInnerWidth ? stripInnerWidth() : 0;
        label.left = NameLabelLeft(look_.buttons[i].faceLeft, kFaceSize, width, inner);
        label.visible = true;
    } else {
        label.visible = false;
    }
    host_.setHint(hint);
    host_.ShowItem(i);
}

void ToolbarMachine::release(int i, ToolMouse button, QPointF pos)
{
    if (!isButton(i) || !host_.menusEnabled())
        return;
    ButtonLook& b = look_.buttons[i];
    if (isFormatButton(i)) {
        // Only a right press that showed the waste bin has something to finish.
        if (!look_.overlays[kOverlayDelete].visible)
            return;
        // The button still stands for the current format, so its face stays pressed after the
        // overlay goes.
        b.raisedVisible = false;
        b.pressedVisible = true;
        b.glyphVisible = true;
        look_.overlays[kOverlayDelete].visible = false;
        if (!isOutsideFace(pos)) {
            showLookNow(i);
            host_.DeleteItem(i);
        }
        return;
    }
    b.raisedVisible = true;
    b.pressedVisible = false;
    b.glyphLeft = b.faceLeft + kRaisedOffset;
    b.glyphTop = b.faceTop + kRaisedOffset;
    b.glyphVisible = true;
    if (isMemoryButton(i)) {
        // Nothing records which overlay the press put up, so all three are hidden.
        for (OverlayLook& o : look_.overlays)
            o.visible = false;
    }
    if (!toolPressActive_)
        return;
    // Cleared before the action, which may open a modal window, so a release arriving meanwhile
    // finds no press to finish.
    toolPressActive_ = false;
    host_.ClearHint();
    if (isOutsideFace(pos))
        return;
    const bool acts = isMemoryButton(i) ? button != ToolMouse::None : isCommandButton(i) && button == ToolMouse::Left;
    if (!acts)
        return;
    // The raised look is on screen before the action, not after its dialog or message box.
    showLookNow(i);
    if (isMemoryButton(i)) {
        switch (button) {
        case ToolMouse::Left: host_.CopyToClipboard(i); break;
        case ToolMouse::Right: host_.PasteToMemory(i); break;
        case ToolMouse::Middle: host_.DeleteItem(i); break;
        case ToolMouse::None: break;
        }
    } else {
        host_.runCommand(i);
    }
}
