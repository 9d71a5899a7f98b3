#pragma once

#include <QFlags>
#include <cstdint>
#include <optional>

// Options of the print dialog; the bit values are the classic dialog's.
enum class PrintOption : uint32_t {
    NoSelection = 0x4,          // no "selection" range
    NoPageNums = 0x8,           // no page range: the whole text prints
    Collate = 0x10,             // collate shown checked
    HidePrintToFile = 0x100000, // no "print to file"
};
Q_DECLARE_FLAGS(PrintOptions, PrintOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(PrintOptions)

struct PrintDialogRequest {
    PrintOptions options;
    int copies = 1;      // shown at first
    int helpContext = 0; // 0: no help; otherwise a Help button and F1 open this topic
};

// The print and printer set-up dialogs. A printer confirmed in either becomes the user's
// default printer for every program (this program always asks for that), so the next
// document starts on it; the program keeps no printer setting of its own. Cancel is an
// empty answer, never an error; anything else that stops the dialog, such as a machine
// without printers, throws PlatformError with a text for the user.
class PrinterDialog {
public:
    virtual ~PrinterDialog() = default;
    // Printer and number of copies; returns the copies (at least 1).
    virtual std::optional<int> showPrint(const PrintDialogRequest& request) = 0;
    // Printer, paper and orientation; true when confirmed.
    virtual bool showSetup(int helpContext) = 0;
};
