/*
 * Shows the print dialog and the printer set-up window, and stores what the user accepts as the
 * user's default printer. Both entry points first refresh the files the print library reads, then
 * list the printers, and throw when there are none. The print dialog is Qt's own, cut down to the
 * controls that have an effect, and hands back only the number of copies. The set-up window fills
 * its paper list and orientation from the options kept for the selected printer, and its choice
 * goes back into the same lpoptions file.
 */
#include "platform/cups/QtPrinterDialog.h"

#include "platform/cups/CupsDefaultPrinter.h"
#include "platform/cups/CupsUserFiles.h"
#include "platform/cups/PageSetup.h"
#include "platform/HelpEngine.h"
#include "platform/PlatformError.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QString noPrinterText()
{
    return QStringLiteral(u"プリンタがインストールされていません。プリンタを追加してから、もう一度実行して下さい。");
}

// F1 and a ヘルプ button on a dialog, both calling `help`.
void addHelp(QDialog& dlg, QDialogButtonBox* box, const std::function<void()>& help)
{
    // The shortcut and the connections belong to the dialog, so they end with it. Without a button
    // box F1 alone gives help.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &dlg);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, &dlg, help);
    if (box) {
        QPushButton* b = box->addButton(QStringLiteral(u"ヘルプ(&H)"), QDialogButtonBox::HelpRole);
        b->setObjectName(QStringLiteral("helpButton"));
        QObject::connect(b, &QPushButton::clicked, &dlg, help);
    }
}
// Keeps the controls it watches hidden: the dialog shows some of them again when it opens,
// when its options unfold and for each printer chosen.
class KeepHidden : public QObject {
public:
    using QObject::QObject;
    // Returns false so that the widget still handles the event itself; the filter only reacts to
    // it.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Sent as the last step of showing, so hiding here leaves nothing half shown.
        if (e->type() == QEvent::ShowToParent)
            static_cast<QWidget*>(o)->hide();
        return false;
    }
};

// Each copy prints as a document of its own on the default printer with the paper of
// プリンタの設定, and always the whole text, so the print dialog offers only what reaches it: the
// printer, the copies and collate. Paper, colour, two-sided, page range and set and reverse
// order would be silently dropped.
void hideWhatDoesNotReachThePrint(QPrintDialog& dlg)
{
    // Owned by the dialog, so the filter lives as long as the controls it watches.
    auto* keep = new KeepHidden(&dlg);
    // These are object names inside Qt's own dialog. A name that is not found there gives an empty
    // list, and the loop passes over it.
    for (const char* name : {"properties", "colorMode", "duplex", "gbPrintRange", "reverse"}) {
        for (QWidget* w : dlg.findChildren<QWidget*>(QLatin1String(name))) {
            w->hide();
            w->installEventFilter(keep);
        }
    }
    // The tab of colour and two-sided is left empty.
    if (auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("tabs"))) {
        if (QWidget* options = dlg.findChild<QWidget*>(QStringLiteral("optionsTab")))
            tabs->removeTab(tabs->indexOf(options));
    }
}
} // namespace

// Runs from a signal handler, and an exception must not travel through Qt's signal delivery, so a
// failure becomes a message box here.
void QtPrinterDialog::showHelp(int context)
{
    try {
        help_.showContext(context);
    } catch (const PlatformError& e) {
        ui_.message(e.text(), MsgIcon::None, MsgButtons::Ok);
    }
}

std::optional<int> QtPrinterDialog::showPrint(const PrintDialogRequest& request)
{
    // Has to come before the first printer listing, which reads the user's files: this throws
    // where the listing would block on one that is not an ordinary file.
    CupsUserFiles::refresh();
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw PlatformError(noPrinterText());
    // Without a default printer the first one listed is preselected; the check above has thrown
    // already if the list of names was empty.
    QPrinter printer(QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo(QPrinterInfo::availablePrinters().first())
                                                             : QPrinterInfo::defaultPrinter());
    // The dialog starts from at least one copy: a request for 0 or -2 shows 1.
    printer.setCopyCount(request.copies < 1 ? 1 : request.copies);
    printer.setCollateCopies(request.options.testFlag(PrintOption::Collate));
    QPrintDialog dlg(&printer, QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("printDialog"));
    QAbstractPrintDialog::PrintDialogOptions o = QAbstractPrintDialog::PrintCollateCopies;
    if (!request.options.testFlag(PrintOption::HidePrintToFile))
        o |= QAbstractPrintDialog::PrintToFile;
    if (!request.options.testFlag(PrintOption::NoSelection))
        o |= QAbstractPrintDialog::PrintSelection;
    if (!request.options.testFlag(PrintOption::NoPageNums))
        o |= QAbstractPrintDialog::PrintPageRange;
    dlg.setOptions(o);
    hideWhatDoesNotReachThePrint(dlg);
    // A context of 0 means no help, so neither the button nor F1 is added. The number is copied
    // into the handler, and findChild() may give null, which addHelp() accepts.
    if (request.helpContext)
        addHelp(dlg, dlg.findChild<QDialogButtonBox*>(), [this, c = request.helpContext] { showHelp(c); });
    // Read before the dialog runs, to tell afterwards whether the user chose another printer. With
    // no default this is empty, so accepting a named printer makes it the default.
    const QString formerDefault = QPrinterInfo::defaultPrinterName();
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The default already: the user's file is left as it is.
    if (printer.printerName() != formerDefault)
        SetUserDefaultPrinter(printer.printerName());
    return printer.copyCount() < 1 ? 1 : printer.copyCount();
}

bool QtPrinterDialog::showSetup(int helpContext)
{
    CupsUserFiles::refresh();
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty())
        throw PlatformError(noPrinterText());
    // The lpoptions text is read once here, and the window looks up each printer's options in that
    // copy while it is open.
    PrinterSetupWindow dlg(printers, QPrinterInfo::defaultPrinterName(), ReadUserLpoptions(), QApplication::activeWindow());
    if (helpContext)
        QObject::connect(&dlg, &PrinterSetupWindow::helpRequested, &dlg, [this, helpContext] { showHelp(helpContext); });
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Written even when the printer is the same as before, since the paper or the orientation may
    // have changed.
    SetUserDefaultPrinter(dlg.printerName(), dlg.pageOptions());
    return true;
}

PrinterSetupWindow::PrinterSetupWindow(const QStringList& printers, const QString& current, const QString& lpoptions,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lpoptions_(lpoptions)
{
    setWindowTitle(QStringLiteral(u"プリンタの設定"));
    auto* top = new QVBoxLayout(this);

    auto* printerGroup = new QGroupBox(QStringLiteral(u"プリンタ"), this);
    auto* pf = new QFormLayout(printerGroup);
    printer_ = new QComboBox(printerGroup);
    printer_->setObjectName(QStringLiteral("printerBox"));
    printer_->addItems(printers);
    // indexOf() gives -1 when the current default is not among the printers or is empty; the first
    // entry is selected then.
    printer_->setCurrentIndex(qMax(0, printers.indexOf(current)));
    pf->addRow(QStringLiteral(u"プリンタ名(&N):"), printer_);
    top->addWidget(printerGroup);

    auto* row = new QHBoxLayout;
    auto* paperGroup = new QGroupBox(QStringLiteral(u"用紙"), this);
    auto* paf = new QFormLayout(paperGroup);
    paper_ = new QComboBox(paperGroup);
    paper_->setObjectName(QStringLiteral("paperBox"));
    paf->addRow(QStringLiteral(u"サイズ(&Z):"), paper_);
    row->addWidget(paperGroup);

    auto* orient = new QGroupBox(QStringLiteral(u"印刷の向き"), this);
    auto* ol = new QVBoxLayout(orient);
    portrait_ = new QRadioButton(QStringLiteral(u"縦(&O)"), orient);
    landscape_ = new QRadioButton(QStringLiteral(u"横(&A)"), orient);
    portrait_->setChecked(true);
    ol->addWidget(portrait_);
    ol->addWidget(landscape_);
    row->addWidget(orient);
    top->addLayout(row);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral(u"キャンセル"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* help = box->addButton(QStringLiteral(u"ヘルプ(&H)"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("helpButton"));
    connect(help, &QPushButton::clicked, this, &PrinterSetupWindow::helpRequested);
    top->addWidget(box);

    // Connected only after the printer list is filled and every control exists, because
    // fillPapers() uses the paper box and the radio buttons. The setup above therefore does not
    // trigger it, and the direct call fills the window for the first time.
    connect(printer_, &QComboBox::currentIndexChanged, this, &PrinterSetupWindow::fillPapers);
    fillPapers();
}

// F1 emits the same signal as the help button, and other keys go on to QDialog, which handles
// Escape and Enter.
void PrinterSetupWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        emit helpRequested();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Rebuilds the paper list for the selected printer, then selects its kept paper and orientation.
// Choices made in the window but not yet accepted are lost when the printer is changed, as the
// values come from lpoptions_ again.
void PrinterSetupWindow::fillPapers()
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer_->currentText());
    papers_ = info.supportedPageSizes();
    // A raw queue names no sizes and passes on any page it is sent.
    if (papers_.isEmpty())
        papers_ = CommonPageSizes();
    // The box gets one entry for each element of papers_, in the same order; pageOptions() relies
    // on this when it uses the box's index in papers_.
    paper_->clear();
    for (const QPageSize& s : papers_)
        paper_->addItem(s.name(), s.key());

    const PageSetup kept = PageSetupFrom(OptionsIn(lpoptions_, printer_->currentText()), papers_);
    // Without a choice of its own the printer prints on its default, and the toolkit on A4.
    QPageSize shown = kept.size ? *kept.size : info.defaultPageSize();
    if (!shown.isValid())
        shown = QPageSize(QPageSize::A4);
    // The key is tried first. A driver may list the same paper under another key, so the fallback
    // takes the first entry with equal dimensions.
    int i = paper_->findData(shown.key());
    if (i < 0) {
        for (int k = 0; k < papers_.size() && i < 0; ++k)
            i = papers_[k].isEquivalentTo(shown) ? k : -1;
    }
    // With no match the box stays on its first entry, which Qt selects when items are added to an
    // empty box.
    if (i >= 0)
        paper_->setCurrentIndex(i);
    // An orientation that was not kept compares unequal to Landscape, so portrait is selected.
    const bool land = kept.orientation == QPageLayout::Landscape;
    (land ? landscape_ : portrait_)->setChecked(true);
}

QString PrinterSetupWindow::printerName() const { return printer_->currentText(); }
QString PrinterSetupWindow::paperKey() const { return paper_->currentData().toString(); }
bool PrinterSetupWindow::landscape() const { return landscape_->isChecked(); }

// An index outside the list, such as -1 for an empty box, gives an invalid size.
// PageSetupOptions() then leaves media out, and only the orientation is stored. A5 with landscape
// checked gives media=A5 and orientation-requested=4.
PrinterOptions PrinterSetupWindow::pageOptions() const
{
    const int i = paper_->currentIndex();
    const QPageSize size = i >= 0 && i < papers_.size() ? papers_[i] : QPageSize();
    return PageSetupOptions(size, landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
}
