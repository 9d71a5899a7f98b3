// The printing back end as a module of its own (pastrel-print.so), loaded by ModulePrinter.
#include "platform/ModulePrinter.h"
#include "platform/QtPrinterDialog.h"
#include "platform/QtPrinterSurface.h"

extern "C" Q_DECL_EXPORT PrinterSurface* pastrel_create_printer_surface()
{
    return new QtPrinterSurface;
}

extern "C" Q_DECL_EXPORT PrinterDialog* pastrel_create_printer_dialog(HelpEngine& help, Ui& ui)
{
    return new QtPrinterDialog(help, ui);
}
