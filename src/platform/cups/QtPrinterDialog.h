#pragma once

#include "platform/cups/CupsDefaultPrinter.h"
#include "platform/PrinterDialog.h"

#include <QDialog>
#include <QPageSize>
#include <QStringList>

class HelpEngine;
class Ui;
class QComboBox;
class QRadioButton;

// The printer set-up dialog: printer, paper and orientation, OK, キャンセル and ヘルプ.
class PrinterSetupWindow : public QDialog {
    Q_OBJECT
public:
    // `lpoptions`: the user's file as text; each printer shows the paper and orientation it
    // keeps for that printer.
    PrinterSetupWindow(const QStringList& printers, const QString& current, const QString& lpoptions = QString(),
                       QWidget* parent = nullptr);
    QComboBox* printerBox() const { return printer_; }
    QComboBox* paperBox() const { return paper_; }
    QRadioButton* portraitButton() const { return portrait_; }
    QRadioButton* landscapeButton() const { return landscape_; }
    QString printerName() const;
    QString paperKey() const; // the paper's PPD name ("A4")
    bool landscape() const;
    // media and orientation-requested for the printer's lpoptions line.
    PrinterOptions pageOptions() const;

signals:
    void helpRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillPapers();

    QString lpoptions_;
    QList<QPageSize> papers_;
    QComboBox* printer_ = nullptr;
    QComboBox* paper_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
};

// The print dialog (QPrintDialog on the toolkit's CUPS support) and the set-up dialog above.
// A printer confirmed in either becomes the user's CUPS default printer.
class QtPrinterDialog : public PrinterDialog {
public:
    QtPrinterDialog(HelpEngine& help, Ui& ui) : help_(help), ui_(ui) {}
    std::optional<int> showPrint(const PrintDialogRequest& request) override;
    bool showSetup(int helpContext) override;

private:
    void showHelp(int context);

    HelpEngine& help_;
    Ui& ui_;
};
