#pragma once

#include "QtValuePrinters.h"
#include "core/AppState.h"
#include "toolbar/ToolbarHost.h"

#include <QSet>
#include <QStringList>
#include <functional>

// A main window stand-in: answers the preconditions from its fields and logs every call
// that does something, in order ("CopyToClipboard 4", "ClearHint", ...).
class RecordingToolbarHost : public ToolbarHost {
public:
    explicit RecordingToolbarHost(AppState& s) : state(s) {}

    AppState& state;
    bool menus = true;
    QString hintText;
    QSet<int> emptyMemories;    // ItemIndex of memories that hold nothing
    QSet<int> clipboardFormats; // 1, 2, 3
    QStringList log;
    // The strip's (or machine's) half of ApplyCurrentFormat and of ClearHint.
    std::function<void(int)> showCurrentFormat;
    std::function<void()> hideNameLabel;
    // Runs as each action begins (a copy, paste, delete or command), where a real one may
    // open a dialog or a message box.
    std::function<void()> onAction;

    bool menusEnabled() override { return menus; }
    void ClearHint() override
    {
        log << QStringLiteral("ClearHint");
        hintText.clear();
        if (hideNameLabel)
            hideNameLabel();
    }
    QString hint() override { return hintText; }
    void setHint(const QString& text) override
    {
        log << QStringLiteral("setHint");
        hintText = text;
    }
    void ShowItem(int item) override { log << QStringLiteral("ShowItem %1").arg(item); }
    void setTodayForm(int format) override
    {
        log << QStringLiteral("setTodayForm %1").arg(format);
        state.TodayForm = int16_t(format);
    }
    void ApplyCurrentFormat() override
    {
        log << QStringLiteral("ApplyCurrentFormat");
        if (showCurrentFormat)
            showCurrentFormat(state.TodayForm);
    }
    bool IsMemoryEmpty(int item) override { return emptyMemories.contains(item); }
    bool ClipboardHasFormat(int format) override { return clipboardFormats.contains(format); }
    void CopyToClipboard(int item) override { act(QStringLiteral("CopyToClipboard %1").arg(item)); }
    void PasteToMemory(int item) override { act(QStringLiteral("PasteToMemory %1").arg(item)); }
    void DeleteItem(int item) override { act(QStringLiteral("DeleteItem %1").arg(item)); }
    void runCommand(int item) override { act(QStringLiteral("runCommand %1").arg(item)); }

    // The calls that act, without the hint traffic.
    QStringList actions() const
    {
        QStringList a;
        for (const QString& s : log) {
            if (!s.startsWith(u"ClearHint") && !s.startsWith(u"setHint") && !s.startsWith(u"ShowItem")
                && !s.startsWith(u"ApplyCurrentFormat"))
                a << s;
        }
        return a;
    }

private:
    void act(const QString& entry)
    {
        log << entry;
        if (onAction)
            onAction();
    }
};
