#pragma once

#include "platform/FileOpenDialog.h"
#include "platform/FontDialog.h"
#include "platform/HelpEngine.h"
#include "platform/PlatformError.h"
#include "platform/PrinterDialog.h"
#include "platform/PrinterSurface.h"

// What the program is handed for a port this build has no implementation of yet: every
// request fails with a text the user can read, so nothing looks as if it had worked.
// Each goes when its real implementation arrives.
[[noreturn]] inline void refuseUnavailable()
{
    throw PlatformError(QStringLiteral(u"この機能はまだ使えません。"));
}

class UnavailableHelp : public HelpEngine {
public:
    // Taking the path shows nothing and claims nothing; the requests below refuse.
    void setHelpFile(const QString&) override {}
    void showContents() override { refuseUnavailable(); }
    void searchKeyword(const QString&) override { refuseUnavailable(); }
    void showHelpOnHelp() override { refuseUnavailable(); }
    void showContext(int) override { refuseUnavailable(); }
};

class UnavailablePrinter : public PrinterSurface {
public:
    void setFont(const FontFields&) override { refuseUnavailable(); }
    void printLine(const QString&) override { refuseUnavailable(); }
    qsizetype lineCapacity() override { refuseUnavailable(); }
    void endDoc() override { refuseUnavailable(); }
};

class UnavailablePrinterDialog : public PrinterDialog {
public:
    std::optional<int> showPrint(const PrintDialogRequest&) override { refuseUnavailable(); }
    bool showSetup(int) override { refuseUnavailable(); }
};

class UnavailableFontDialog : public FontDialog {
public:
    std::optional<FontFields> showFont(const FontDialogRequest&) override { refuseUnavailable(); }
};

class UnavailableFileOpenDialog : public FileOpenDialog {
public:
    std::optional<QString> showOpen(const FileOpenRequest&) override { refuseUnavailable(); }
};
