#include "memory/MemoryCommands.h"

#include "core/AppState.h"
#include "core/SkipReport.h"
#include "memory/MemoryViewer.h"
#include "memory/TextPane.h"
#include "platform/ClipboardService.h"
#include "platform/Logging.h"

MemoryCommands::MemoryCommands(AppState& state, ClipboardService& clipboard, Ui& ui,
                               MemoryViewer& viewer, TextPane& pane)
    : state_(state), clipboard_(clipboard), ui_(ui), viewer_(viewer), pane_(pane)
{
}

bool MemoryCommands::copyStep(Item item, SkipReport& r)
{
    if (item.isClipboard() || state_.bank.isEmpty(item.format, item.memory))
        return true;
    return r.step([&] {
        if (item.format == kText)
            clipboard_.ClipboardSetText(state_.bank.text(item.memory));
        else
            clipboard_.ClipboardSetPicture(state_.bank.picture(item.format, item.memory), item.format);
    });
}

void MemoryCommands::CopyToClipboard(Item item)
{
    SkipReport r(ui_, lcMemory);
    copyStep(item, r);
    r.report();
}

void MemoryCommands::PasteToMemory(Item item)
{
    // Until the kept clipboard is back, what the clipboard holds is nothing we may store.
    if (item.isClipboard() || state_.ClipboardUnknown)
        return;
    SkipReport r(ui_, lcMemory);
    // Asking and reading are one step: a refused clipboard stores nothing.
    r.step([&] {
        if (!clipboard_.ClipboardHasFormat(item.format))
            return;
        if (item.format == kText)
            state_.bank.setText(item.memory, clipboard_.ClipboardGetText());
        else
            state_.bank.setPicture(item.format, item.memory, clipboard_.ClipboardGetPicture(item.format));
    });
    viewer_.ShowItem(item);
    r.report();
}

void MemoryCommands::DeleteItem(Item item)
{
    SkipReport r(ui_, lcMemory);
    if (item.isClipboard())
        r.step([&] { clipboard_.ClipboardClear(); });
    else
        state_.bank.clear(item.format, item.memory);
    viewer_.ShowItem(item);
    r.report();
}

void MemoryCommands::DeleteAllMemories()
{
    const ClipFormat f = state_.currentFormat();
    for (int n = 1; n <= MemoryBank::kCount; ++n)
        state_.bank.clear(f, n);
    viewer_.ShowItem(Item::clipboard(f));
}

void MemoryCommands::CopySelection()
{
    // Behind a picture the pane keeps its last selection, but text the user cannot see is
    // never put onto the clipboard.
    if (viewer_.showsPicture() || !pane_.hasSelectedText())
        return;
    SkipReport r(ui_, lcMemory);
    bool showingClipboard = false;
    // The comparison only decides the redisplay: a clipboard that cannot be read is not the
    // pane's text, and its failure is no failure of the copy.
    SkipReport compare(ui_, lcMemory);
    compare.step([&] { showingClipboard = pane_.text() == clipboard_.ClipboardGetText(); });
    r.step([&] { clipboard_.ClipboardSetText(pane_.selectedText()); });
    if (showingClipboard)
        viewer_.ShowItem(Item::clipboard(kText));
    r.report();
}

bool MemoryCommands::IsMemoryEmpty(Item item) const
{
    return !item.isClipboard() && state_.bank.isEmpty(item.format, item.memory);
}

void MemoryCommands::CutMemory(Item item)
{
    SkipReport r(ui_, lcMemory);
    const bool copied = copyStep(item, r);
    r.report();
    if (copied)
        DeleteItem(item);
    else
        viewer_.ShowItem(item);
}
