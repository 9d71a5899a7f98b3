#include "sound/QtFileOpenDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

QStringList QtNameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString();
        patterns = patterns.replace(u';', u' ').simplified();
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        // Qt reads the patterns from the last parentheses: the description keeps its own.
        out << description + QStringLiteral(" (") + patterns + u')';
    }
    return out;
}

std::optional<QString> QtFileOpenDialog::showOpen(const FileOpenRequest& request)
{
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QPointer<QFileDialog> dlg = new QFileDialog(parent, request.title, request.initialFolder);
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    // Our own dialog, the same on every desktop; the description shows as the caller wrote it.
    dlg->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    // Without FileMustExist a typed name that is not there may be returned.
    dlg->setFileMode(request.options.testFlag(OpenOption::FileMustExist) ? QFileDialog::ExistingFile
                                                                          : QFileDialog::AnyFile);
    // Qt's dialog has no read-only box and never changes the current folder: HideReadOnly and
    // NoChangeDir hold as they are. Typed paths must lie in an existing folder either way.
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dlg->setNameFilters(filters);
        dlg->selectNameFilter(filters.value(qBound(1, request.filterIndex, int(filters.size())) - 1));
    }
    dlg->setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dlg->selectFile(request.fileName);

    const int result = dlg->exec();
    std::optional<QString> chosen;
    if (dlg && result == QDialog::Accepted && !dlg->selectedFiles().isEmpty())
        chosen = dlg->selectedFiles().constFirst();
    delete dlg.data();
    return chosen;
}
