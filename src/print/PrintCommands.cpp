/*
 * Runs the printing commands of the main program: printing the pane's text, printer set-up, and
 * choosing the screen or print font. Each command does its dialog, window or settings work as
 * steps of a local SkipReport and calls report() before it returns. Chosen fonts go straight into
 * the shared AppState, where later print runs and the display find them.
 */
#include "print/PrintCommands.h"

#include "core/AppState.h"
#include "core/SkipReport.h"
#include "platform/FontDialog.h"
#include "platform/Logging.h"
#include "platform/PrinterDialog.h"
#include "print/frmPrint.h"

#include <exception>

PrintCommands::PrintCommands(AppState& state, Ports ports, QWidget* parent)
    : state_(state), p_(ports), parent_(parent)
{
}

// An absent item passes the format check, so with an empty pane it ends at the second message, not
// the first.
void PrintCommands::Print(std::optional<Item> shown, const QString& paneText)
{
    if (shown && shown->format != kText) {
        p_.ui.message(QStringLiteral(u"テキスト以外、印刷できません。"), MsgIcon::Critical, MsgButtons::Ok);
        return;
    }
    if (paneText.isEmpty()) {
        p_.ui.message(QStringLiteral(u"印刷する文章がありません。"), MsgIcon::Critical, MsgButtons::Ok);
        return;
    }
    SkipReport r(p_.ui, lcPrint);
    std::optional<int> copies;
    PrintDialogRequest req;
    req.options = PrintOption::NoSelection | PrintOption::NoPageNums | PrintOption::Collate |
                  PrintOption::HidePrintToFile;
    req.copies = 1;
    req.helpContext = kHelpPrint;
    // copies stays empty when the dialog gives no count, so a failed step and a dismissed dialog
    // both end here.
    if (!r.step([&] { copies = p_.printerDialog.showPrint(req); }) || !copies) {
        r.report();
        return;
    }
    // The window lives only within this step; a pointer handed to onProgressWindow is dangling
    // once exec() has returned and the step ends.
    r.step([&] {
        frmPrint w(state_, paneText, *copies, p_.printer, p_.ui, p_.sound, parent_);
        if (onProgressWindow)
            onProgressWindow(&w);
        w.exec();
    });
    r.report();
}

void PrintCommands::PrintSetup()
{
    SkipReport r(p_.ui, lcPrint);
    r.step([&] { p_.printerDialog.showSetup(kHelpPrintSetup); });
    r.report();
}

void PrintCommands::ChooseFont(FontRole role, const std::function<void()>& applyDisplayFont)
{
    const bool display = role == FontRole::Display;
    // A reference into the shared state: assigning to it below changes the font the program uses.
    FontSpec& held = display ? state_.displayFont : state_.printFont;
    FontDialogRequest req;
    req.font = toFontFields(held);
    req.list = display ? FontList::Screen : FontList::Printer;
    req.effects = true;
    req.helpContext = display ? kHelpDisplayFont : kHelpPrintFont;

    SkipReport r(p_.ui, lcPrint);
    std::optional<FontFields> chosen;
    if (!r.step([&] { chosen = p_.fontDialog.showFont(req); }) || !chosen) {
        r.report();
        return;
    }
    p_.ui.setBusyPointer(true);
    // Set before the write, so the new font holds for this session even when storing it fails.
    held = toFontSpec(*chosen);
    r.step([&] { WriteFontSpec(p_.settings, role, held); });
    if (display && applyDisplayFont)
        r.step(applyDisplayFont);
    p_.ui.setBusyPointer(false);
    r.report();
}
