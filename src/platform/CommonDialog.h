#pragma once

#include <QString>
#include <cstdint>

// The common dialog object: printer, printer set-up, font and file dialogs and the help
// engine. Callers set its properties, call a Show method and read the properties back.
// With CancelError on, a cancelled dialog throws DialogCancelled (error 32755).
class CommonDialog {
public:
    virtual ~CommonDialog() = default;

    bool CancelError = false;
    bool PrinterDefault = false;
    int HelpCommand = 0;
    int HelpContext = 0;
    QString HelpFile;
    QString HelpKey;
    int Flags = 0;
    int Copies = 1;

    QString FontName;
    double FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontStrikethru = false;
    bool FontUnderline = false;
    uint32_t Color = 0;

    QString DialogTitle;
    QString Filter;
    int FilterIndex = 0;
    QString FileName;
    QString InitDir;
    QString DefaultExt;
};

inline constexpr int kCdlCancel = 32755;
