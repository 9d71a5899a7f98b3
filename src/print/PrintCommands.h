#pragma once

#include "core/Item.h"
#include "settings/Settings.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;
struct AppState;
class FontDialog;
class PrinterDialog;
class PrinterSurface;
class SettingsStore;
class SoundPlayer;
class Ui;

// Help contexts of the printing commands' dialogs.
inline constexpr int kHelpPrint = 1;
inline constexpr int kHelpPrintSetup = 2;
inline constexpr int kHelpPrintFont = 3;
inline constexpr int kHelpDisplayFont = 7;

// The print, printer set-up and font commands.
class PrintCommands {
public:
    struct Ports {
        PrinterSurface& printer;
        PrinterDialog& printerDialog;
        FontDialog& fontDialog;
        SettingsStore& settings;
        Ui& ui;
        SoundPlayer& sound;
    };
    PrintCommands(AppState& state, Ports ports, QWidget* parent);

    // Prints the pane's text when the view shows text (shown: what the viewer shows; none
    // counts as the empty text pane). Opens the progress window modally.
    void Print(std::optional<Item> shown, const QString& paneText);
    void PrintSetup();
    // The font dialog for one of the two fonts; on OK the record is kept, written, and for
    // the display font applyDisplayFont runs.
    void ChooseFont(FontRole role, const std::function<void()>& applyDisplayFont);

    // Tests see the progress window while it runs.
    std::function<void(QWidget*)> onProgressWindow;

private:
    AppState& state_;
    Ports p_;
    QWidget* parent_;
};
