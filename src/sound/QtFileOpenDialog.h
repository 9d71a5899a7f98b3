#pragma once

#include "platform/FileOpenDialog.h"

#include <QStringList>

// The file-open dialog on QFileDialog, over the window that is active when it opens.
class QtFileOpenDialog : public FileOpenDialog {
public:
    std::optional<QString> showOpen(const FileOpenRequest& request) override;
};

// "desc|pattern|desc|pattern" as Qt's name filters, one "desc (patterns)" per pair, in order.
// A pair's patterns may be separated by ';'. A description without a pattern lists every file.
QStringList QtNameFilters(const QString& filter);
