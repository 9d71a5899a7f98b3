// The printing back end as a module of its own (pastrel-print.so), loaded by ModulePrinter.
#include "platform/cups/CupsUserFiles.h"
#include "platform/cups/ModulePrinter.h"
#include "platform/cups/QtPrinterDialog.h"
#include "platform/cups/QtPrinterSurface.h"

extern "C" Q_DECL_EXPORT PrinterSurface* pastrel_create_printer_surface()
{
    // Before anything of the module calls the print library on this thread.
    CupsUserFiles::guard();
    return new QtPrinterSurface;
}

extern "C" Q_DECL_EXPORT PrinterDialog* pastrel_create_printer_dialog(HelpEngine& help, Ui& ui)
{
    CupsUserFiles::guard();
    return new QtPrinterDialog(help, ui);
}
