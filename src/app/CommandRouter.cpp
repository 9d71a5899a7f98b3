/*
 * Turns each Command into a call on the memory commands, the viewer, the window port or a dialog.
 * run() reads the current format from the shared AppState and dispatches; where a command changes
 * the state, the change goes in first and the window is told afterwards, so that it works from the
 * new values. Dialogs and the print helper are made anew for each command. Help requests and the
 * loading of the tab control run as steps of a SkipReport, so a failure there ends in a report.
 */
#include "app/CommandRouter.h"

#include "app/Environment.h"
#include "app/Platform.h"
#include "core/AppState.h"
#include "core/SkipReport.h"
#include "help/frmAbout.h"
#include "memory/MemoryCommands.h"
#include "memory/MemoryViewer.h"
#include "platform/FileSystem.h"
#include "platform/HelpEngine.h"
#include "platform/Logging.h"
#include "platform/Ui.h"
#include "print/PrintCommands.h"
#include "settings/frmOthers.h"
#include "sound/FolderWalk.h"
#include "sound/frmSounds.h"
#include "sound/TabControlModule.h"
#include "toolbar/frmToolBarS.h"

// Keeps references only, so everything passed in must outlive the router. That holds for helpHook
// too: it must be a lasting std::function object, and a later change to that object takes effect
// here.
CommandRouter::CommandRouter(AppState& state, Platform& platform, MemoryCommands& commands, MemoryViewer& viewer,
                             MainWindowPort& window, const std::function<void(int)>& helpHook)
    : state_(state), platform_(platform), commands_(commands), viewer_(viewer), window_(window), helpHook_(helpHook)
{
}

void CommandRouter::run(Command c)
{
    const ClipFormat f = state_.currentFormat();
    // Built before the switch whatever the command is, so c.arg may be 0 or a format number at
    // this point; only the cases that act on one memory go on to use it.
    const Item memory = Item::memoryOf(f, c.arg);
    switch (c.id) {
    case CommandId::SetFormat:
        // Stored before the window call, because the window follows TodayForm. The f above still
        // holds the previous format.
        state_.TodayForm = int16_t(c.arg);
        window_.ApplyCurrentFormat();
        break;
    case CommandId::ShowClipboard: viewer_.ShowItem(Item::clipboard(f)); break;
    case CommandId::ShowMemory: viewer_.ShowItem(memory); break;
    case CommandId::Exit: window_.closeWindow(); break;
    case CommandId::CutMemory: commands_.CutMemory(memory); break;
    case CommandId::CopySelection: commands_.CopySelection(); break;
    case CommandId::CopyMemory: commands_.CopyToClipboard(memory); break;
    case CommandId::PasteMemory: commands_.PasteToMemory(memory); break;
    case CommandId::DeleteAll: commands_.DeleteAllMemories(); break;
    case CommandId::DeleteMemory: commands_.DeleteItem(memory); break;
    case CommandId::ClearClipboard: commands_.DeleteItem(Item::clipboard(f)); break;
    case CommandId::ToggleToolbar:
        state_.ToolbarSwitch = !state_.ToolbarSwitch;
        window_.applySwitches();
        break;
    case CommandId::ToggleStatusBar:
        state_.StatusBarSwitch = !state_.StatusBarSwitch;
        window_.applySwitches();
        break;
    case CommandId::ToggleSound: state_.SoundSwitch = !state_.SoundSwitch; break;
    case CommandId::ToolbarSettings: openToolbarSettings(); break;
    case CommandId::OtherSettings: openOtherSettings(); break;
    case CommandId::HelpContents: help([this] { platform_.help.showContents(); }); break;
    // The empty key opens the keyword list with an empty field.
    case CommandId::HelpKeyword: help([this] { platform_.help.searchKeyword(QString()); }); break;
    case CommandId::HelpOnHelp: help([this] { platform_.help.showHelpOnHelp(); }); break;
    case CommandId::About: openAbout(); break;
    case CommandId::Print:
    case CommandId::PrintSetup:
    case CommandId::PrintFont:
    case CommandId::DisplayFont: runPrintCommand(c.id); break;
    case CommandId::SoundSettings: openSoundSettings(); break;
    }
}

std::optional<bool> CommandRouter::checked(Command c) const
{
    switch (c.id) {
    // With TodayForm at 1, the entry whose arg is 1 is checked and those with 0 and 2 are not.
    case CommandId::SetFormat: return state_.TodayForm == c.arg;
    case CommandId::ToggleToolbar: return state_.ToolbarSwitch;
    case CommandId::ToggleStatusBar: return state_.StatusBarSwitch;
    case CommandId::ToggleSound: return state_.SoundSwitch;
    default: return std::nullopt;
    }
}

void CommandRouter::openToolbarSettings()
{
    // The dialog is a local and exec() returns only once it is closed, so its callbacks can hold
    // this router by pointer.
    frmToolBarS dlg(state_, platform_.settings, platform_.ui, [this] { window_.relayoutToolbar(); },
                    window_.dialogParent());
    dlg.onHelpContext = [this](int context) { showContextHelp(context); };
    dlg.exec();
}

void CommandRouter::openOtherSettings()
{
    // Takes the options alone rather than the whole state; the callback lets the caret indicator
    // follow a changed option without a restart.
    frmOthers dlg(state_.options, platform_.settings, platform_.ui, [this] { window_.LayoutStatusBar(); },
                  window_.dialogParent());
    dlg.onHelpContext = [this](int context) { showContextHelp(context); };
    dlg.exec();
}

void CommandRouter::openAbout()
{
    frmAbout dlg(platform_.ui, window_.dialogParent());
    dlg.onHelpContext = [this](int context) { showContextHelp(context); };
    dlg.exec();
}

template <class F>
void CommandRouter::help(F&& request)
{
    // A fresh report for each request, so what it reports belongs to this request alone.
    SkipReport report(platform_.ui);
    report.step(std::forward<F>(request));
    report.report();
}

void CommandRouter::showContextHelp(int context)
{
    // The hook is told first and does not replace the help itself. Calling an empty std::function
    // would throw, hence the test.
    if (helpHook_)
        helpHook_(context);
    help([&] { platform_.help.showContext(context); });
}

void CommandRouter::runPrintCommand(CommandId id)
{
    PrintCommands pc(state_,
                     {platform_.printer, platform_.printerDialog, platform_.fontDialog, platform_.settings, platform_.ui,
                      platform_.sound},
                     window_.dialogParent());
    switch (id) {
    // The shown item and the pane's text are both read at the moment of printing.
    case CommandId::Print: pc.Print(viewer_.shownItem(), window_.paneText()); break;
    case CommandId::PrintSetup: pc.PrintSetup(); break;
    // Passes no callback, whereas the display font below has one that puts the new font on the
    // window.
    case CommandId::PrintFont: pc.ChooseFont(FontRole::Print, {}); break;
    case CommandId::DisplayFont: pc.ChooseFont(FontRole::Display, [this] { window_.applyDisplayFont(); }); break;
    default: break;
    }
}

void CommandRouter::openSoundSettings()
{
    // Without the tab control component the dialog stays shut, in either style.
    const QString component = state_.folders.SystemDir + QString::fromUtf16(kTabControlFile);
    // Tested even when WavPro is set, although that style does not load the component.
    if (!FileSystem::exists(component)) {
        qCWarning(lcApp).noquote() << "Tab control component missing, sound settings not opened:" << component;
        platform_.ui.message(QStringLiteral(u"ｶｽﾀﾑ ｺﾝﾄﾛｰﾙ「") + component
                                 + QStringLiteral(u"」が見つかりません。\nテキストを参考に入手してください。"),
                             MsgIcon::Critical, MsgButtons::Ok);
        return;
    }
    // Stays as default-constructed when WavPro is set. Otherwise it must load first: a failure is
    // reported and the dialog is not opened.
    TabControlFactory tabControl;
    if (!state_.options.WavPro) {
        SkipReport report(platform_.ui);
        if (!report.step([&] { tabControl = LoadTabControl(component); })) {
            report.report();
            return;
        }
    }
    // Declared before the dialog, as tabControl is, so that both outlive it: locals are destroyed
    // in reverse order.
    DiskFolderSource folders;
    frmSounds dlg(state_, {platform_.settings, platform_.ui, platform_.sound, platform_.fileOpen, platform_.help, folders},
                  tabControl, window_.dialogParent());
    dlg.exec();
}
