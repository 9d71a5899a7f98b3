/*
 * Forwards printing calls to a surface and a dialog object made by a shared library that is opened
 * on demand. Calls that need the back end go through load() first, which either leaves both
 * objects ready or throws, so the forwarding lines use the pointers without a check. endDoc() is
 * the exception and does not trigger a load.
 */
#include "platform/cups/ModulePrinter.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

ModulePrinter::ModulePrinter(QString modulePath, HelpEngine& help, Ui& ui)
    : path_(std::move(modulePath)), help_(help), ui_(ui)
{
}

// The objects go while their module is still loaded (QLibrary leaves it loaded).
ModulePrinter::~ModulePrinter() = default;

QString ModulePrinter::besideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf16(kPrintModuleFile));
}

// The first attempt settles the outcome: later calls return at once or throw the stored text
// again, without trying the library a second time.
void ModulePrinter::load()
{
    if (loaded_) {
        if (!surface_ || !dialog_)
            throw PlatformError(failure_);
        return;
    }
    // Set before the attempt, so that a failed one is remembered too.
    loaded_ = true;
    QLibrary module(path_);
    const auto createSurface = module.load() ? reinterpret_cast<CreatePrinterSurface>(module.resolve(kCreatePrinterSurface)) : nullptr;
    const auto createDialog = createSurface ? reinterpret_cast<CreatePrinterDialog>(module.resolve(kCreatePrinterDialog)) : nullptr;
    // Both entries must resolve before either object is made, so a module with only one of them
    // creates nothing.
    if (createSurface && createDialog) {
        surface_.reset(createSurface());
        dialog_.reset(createDialog(help_, ui_));
        return;
    }
    qCWarning(lcPrint).noquote() << "No printing: the print module" << path_ << "did not load:" << module.errorString();
    failure_ = QStringLiteral(u"印刷の機能 %1 を読み込めません: %2").arg(QDir::toNativeSeparators(path_), module.errorString());
    throw PlatformError(failure_);
}

void ModulePrinter::setFont(const FontFields& font)
{
    load();
    surface_->setFont(font);
}

void ModulePrinter::printLine(const QString& line)
{
    load();
    surface_->printLine(line);
}

qsizetype ModulePrinter::lineCapacity()
{
    load();
    return surface_->lineCapacity();
}

// Nothing was opened on a module that never loaded.
void ModulePrinter::endDoc()
{
    if (surface_)
        surface_->endDoc();
}

std::optional<int> ModulePrinter::showPrint(const PrintDialogRequest& request)
{
    load();
    return dialog_->showPrint(request);
}

bool ModulePrinter::showSetup(int helpContext)
{
    load();
    return dialog_->showSetup(helpContext);
}
