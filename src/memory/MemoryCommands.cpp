#include "memory/MemoryCommands.h"

#include "core/AppState.h"
#include "memory/MemoryViewer.h"
#include "memory/TextPane.h"
#include "platform/ClipboardService.h"
#include "platform/SkipReport.h"

MemoryCommands::MemoryCommands(AppState& state, ClipboardService& clipboard, Ui& ui,
                               MemoryViewer& viewer, TextPane& pane)
    : state_(state), clipboard_(clipboard), ui_(ui), viewer_(viewer), pane_(pane)
{
}

bool MemoryCommands::copyStep(int item, SkipReport& r)
{
    const int n = item - 2;
    const ClipFormat f = state_.currentFormat();
    if (state_.bank.isEmpty(f, n))
        return true;
    return r.step([&] {
        if (f == kText)
            clipboard_.ClipboardSetText(state_.bank.text(n));
        else
            clipboard_.ClipboardSetPicture(state_.bank.picture(f, n), f + 1);
    });
}

void MemoryCommands::CopyToClipboard(int item)
{
    SkipReport r(ui_);
    copyStep(item, r);
    r.report();
}

void MemoryCommands::PasteToMemory(int item)
{
    SkipReport r(ui_);
    const int n = item - 2;
    const ClipFormat f = state_.currentFormat();
    // Asking and reading are one step: a refused clipboard stores nothing.
    r.step([&] {
        if (!clipboard_.ClipboardHasFormat(f + 1))
            return;
        if (f == kText)
            state_.bank.setText(n, clipboard_.ClipboardGetText());
        else
            state_.bank.setPicture(f, n, clipboard_.ClipboardGetPicture(f + 1));
    });
    viewer_.ShowItem(item);
    r.report();
}

void MemoryCommands::DeleteItem(int item)
{
    SkipReport r(ui_);
    if (item > 2)
        state_.bank.clear(state_.currentFormat(), item - 2);
    else
        r.step([&] { clipboard_.ClipboardClear(); });
    viewer_.ShowItem(item);
    r.report();
}

void MemoryCommands::DeleteAllMemories()
{
    const ClipFormat f = state_.currentFormat();
    for (int n = 1; n <= MemoryBank::kCount; ++n)
        state_.bank.clear(f, n);
    viewer_.ShowItem(state_.TodayForm);
}

void MemoryCommands::CopySelection()
{
    if (!pane_.hasSelectedText())
        return;
    SkipReport r(ui_);
    bool showingClipboard = false;
    r.step([&] { showingClipboard = pane_.text() == clipboard_.ClipboardGetText(); });
    r.step([&] { clipboard_.ClipboardSetText(pane_.selectedText()); });
    if (showingClipboard)
        viewer_.ShowItem(0);
    r.report();
}

bool MemoryCommands::IsMemoryEmpty(int item) const
{
    return state_.bank.isEmpty(state_.currentFormat(), item - 2);
}

void MemoryCommands::CutMemory(int n)
{
    SkipReport r(ui_);
    const bool copied = copyStep(n + 2, r);
    r.report();
    if (copied)
        DeleteItem(n + 2);
    else
        viewer_.ShowItem(n + 2);
}
