#pragma once

#include "platform/PlatformError.h"
#include "platform/PrinterDialog.h"

#include <QList>
#include <QString>
#include <optional>

// Records what each dialog was asked and answers as told: cancel, a failure, or OK with
// `copies` (unset: the copies shown at first). OK makes `chosenPrinter` the default, as the
// real dialogs do.
class FakePrinterDialog : public PrinterDialog {
public:
    QList<PrintDialogRequest> prints;
    QList<int> setups; // the help context of each set-up request

    bool cancel = false;
    std::optional<QString> failure;
    std::optional<int> copies;
    QString chosenPrinter = QStringLiteral("PDF");
    QString defaultPrinter;

    std::optional<int> showPrint(const PrintDialogRequest& request) override
    {
        prints.append(request);
        if (!answer())
            return std::nullopt;
        return copies.value_or(request.copies);
    }
    bool showSetup(int helpContext) override
    {
        setups.append(helpContext);
        return answer();
    }

private:
    bool answer()
    {
        if (failure)
            throw PlatformError(*failure);
        if (cancel)
            return false;
        defaultPrinter = chosenPrinter;
        return true;
    }
};
