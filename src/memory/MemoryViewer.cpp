/*
 * Puts the clipboard or a memory on show and keeps the caret indicator in step with it. ShowItem
 * picks the steps for the item's format, fetches the content through a SkipReport and records the
 * item in shown_. showsPicture, and through it UpdateCaretPosition, goes by that record, so it has
 * to match what the widgets show.
 */
#include "memory/MemoryViewer.h"

#include "core/AppState.h"
#include "core/SkipReport.h"
#include "memory/CaretPosition.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"
#include "platform/ClipboardService.h"
#include "platform/Logging.h"

#include <QLabel>

MemoryViewer::MemoryViewer(AppState& state, ClipboardService& clipboard, Ui& ui, ViewWidgets widgets)
    : state_(state), clipboard_(clipboard), ui_(ui), w_(widgets)
{
}

void MemoryViewer::ShowItem(int index)
{
    if (isCommandItem(index)) {
        setIndicatorForView();
        return;
    }
    ShowItem(Item::fromIndex(index, state_.currentFormat()));
}

void MemoryViewer::ShowItem(Item item)
{
    SkipReport r(ui_, lcMemory);
    const auto textSteps = [&](auto getText) {
        // Only the fetching is a step: if it fails, the panes are still switched to the format
        // asked for.
        r.step([&] { w_.Text1->setText(getText()); });
        w_.Image5->hide();
        w_.Text1->show();
    };
    const auto bitmapSteps = [&](auto getPicture) {
        r.step([&] { w_.Image5->setPicture(getPicture()); });
        // A bitmap smaller than the pane would leave the former metafile visible around it, so the
        // pane is emptied.
        w_.Picture3->setPicture(Picture());
        w_.Text1->hide();
        w_.Image5->show();
    };
    const auto metafileSteps = [&](auto getPicture) {
        w_.Image5->setPicture(Picture());
        r.step([&] { w_.Picture3->setPicture(getPicture()); });
        w_.Text1->hide();
        w_.Image5->hide();
    };
    const int n = item.memory;
    // A clipboard not known yet is shown empty, not read: the kept clipboard that belongs
    // there is not on it yet.
    const bool unknown = item.isClipboard() && state_.ClipboardUnknown;
    const auto picture = [&] {
        if (unknown)
            return Picture();
        return item.isClipboard() ? clipboard_.ClipboardGetPicture(item.format)
                                  : state_.bank.picture(item.format, n);
    };
    switch (item.format) {
    case kText:
        textSteps([&] {
            if (unknown)
                return QString();
            return item.isClipboard() ? clipboard_.ClipboardGetText() : state_.bank.text(n);
        });
        break;
    case kBitmap: bitmapSteps(picture); break;
    case kMetafile: metafileSteps(picture); break;
    }
    shown_ = item;
    setIndicatorForView();
    r.report();
}

// isVisibleTo asks about the text pane relative to Picture3, so the answer holds even while the
// window is not on screen yet.
void MemoryViewer::setIndicatorForView()
{
    // A newly set text has its caret at the start.
    w_.Label5->setText(w_.Text1->isVisibleTo(w_.Picture3) ? caretCaption(1, 1) : caretCaption(0, 0));
}

void MemoryViewer::UpdateCaretPosition()
{
    if (!state_.StatusBarSwitch || !state_.options.Cyaret || showsPicture())
        return;
    // With a selection the position told is its start, whichever end the caret is at.
    const CaretPosition pos = caretPositionAt(w_.Text1->text(), w_.Text1->selectionStart());
    w_.Label5->setText(caretCaption(pos.column, pos.row));
}

void MemoryViewer::showEmptyText()
{
    shown_.reset();
    w_.Text1->setText(QString());
    w_.Text1->show();
}
