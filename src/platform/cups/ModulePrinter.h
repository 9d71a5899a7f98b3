#pragma once

#include "platform/PrinterDialog.h"
#include "platform/PrinterSurface.h"

#include <QString>
#include <memory>

class HelpEngine;
class Ui;

// The printer and its dialogs from the printing back end module (the toolkit's print support
// and our dialogs on it), loaded with the first print or printer dialog rather than with the
// program: most runs never print, and a start would otherwise load the toolkit's print
// support and keep it in memory all day. A module that is missing or cannot load fails each
// call with a message, as a printer that is not there does.
class ModulePrinter : public PrinterSurface, public PrinterDialog {
public:
    ModulePrinter(QString modulePath, HelpEngine& help, Ui& ui);
    ~ModulePrinter() override;

    void setFont(const FontFields& font) override;
    void printLine(const QString& line) override;
    qsizetype lineCapacity() override;
    void endDoc() override;
    std::optional<int> showPrint(const PrintDialogRequest& request) override;
    bool showSetup(int helpContext) override;

    // The module beside the program's executable.
    static QString besideExecutable();

private:
    void load();

    QString path_;
    HelpEngine& help_;
    Ui& ui_;
    bool loaded_ = false;
    QString failure_; // why the module did not load
    std::unique_ptr<PrinterSurface> surface_;
    std::unique_ptr<PrinterDialog> dialog_;
};

// The module's entries: a new surface and a new pair of dialogs of the back end.
using CreatePrinterSurface = PrinterSurface* (*)();
using CreatePrinterDialog = PrinterDialog* (*)(HelpEngine&, Ui&);
inline constexpr char kCreatePrinterSurface[] = "pastrel_create_printer_surface";
inline constexpr char kCreatePrinterDialog[] = "pastrel_create_printer_dialog";
inline constexpr char16_t kPrintModuleFile[] = u"pastrel-print.so";
