#pragma once

#include "FakeClipboard.h"
#include "FakeFileOpenDialog.h"
#include "FakeFontDialog.h"
#include "FakePrinterDialog.h"
#include "MemorySettingsStore.h"
#include "RecordingHelp.h"
#include "RecordingPrinter.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"

#include "app/Environment.h"
#include "app/Platform.h"
#include "core/AppState.h"
#include "platform/FileSystem.h"
#include "platform/posix/InstanceGuard.h"

#include <QDir>
#include <QTemporaryDir>

// What a main window under test is handed, but for the clipboard: its state, a temporary
// folder, and every other port of the platform as a double. Fixtures derive from it, so the
// doubles keep their names.
struct PortDoubles {
    // A program folder with the tab control component, and no title window.
    void prepareProgramFolder()
    {
        FileSystem::writeAtomic(dir.filePath(QStringLiteral("tabctl32.ocx")), "module");
        state.folders = FindFolders(dir.path(), QString());
        settings.set(QStringLiteral("Settei"), QStringLiteral("TitleLogo"), QStringLiteral("1"));
    }
    Platform platformWith(ClipboardService& clipboard)
    {
        return Platform{clipboard, settings, ui, sound, instance, help, printer, printerDialog, fontDialog, fileOpen};
    }

    QTemporaryDir dir;
    AppState state;
    MemorySettingsStore settings;
    RecordingUi ui;
    RecordingSoundPlayer sound;
    InstanceGuard instance{QDir(dir.path()).filePath(QStringLiteral("lock"))};
    RecordingHelp help;
    RecordingPrinter printer;
    FakePrinterDialog printerDialog;
    FakeFontDialog fontDialog;
    FakeFileOpenDialog fileOpen;
};

// The same with a clipboard double.
struct MainWindowDoubles : PortDoubles {
    FakeClipboard clipboard;
    Platform platform = platformWith(clipboard);
};
