#pragma once

#include <QFlags>
#include <QString>
#include <cstdint>
#include <optional>

// Options of the file-open dialog; the bit values are the classic dialog's.
enum class OpenOption : uint32_t {
    HideReadOnly = 0x4,    // no read-only check box
    NoChangeDir = 0x8,     // the program's current folder stays as it was
    PathMustExist = 0x800,
    FileMustExist = 0x1000,
};
Q_DECLARE_FLAGS(OpenOptions, OpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(OpenOptions)

struct FileOpenRequest {
    QString title;
    // Description and pattern pairs joined by '|', as callers write them:
    // "Sounds (*.WAV)|*.wav|All (*.*)|*.*". Every pair is offered, in order.
    QString filter;
    int filterIndex = 1; // the pair selected at first, from 1
    OpenOptions options;
    QString fileName;      // shown at first; may be empty
    QString initialFolder;
    QString defaultExt;    // without the dot; added to a typed name that has none
};

// The file-open dialog. Returns the chosen file's full path, or nothing when cancelled;
// other failures throw PlatformError.
class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;
    virtual std::optional<QString> showOpen(const FileOpenRequest& request) = 0;
};
