#include "app/Environment.h"
#include "app/frmMain.h"
#include "app/Platform.h"
#include "core/AppState.h"
#include "help/ViewerHelp.h"
#include "platform/audio/SoundModulePlayer.h"
#include "platform/cups/ModulePrinter.h"
#include "platform/fontconfig/Fonts.h"
#include "platform/ini/QtSettingsStore.h"
#include "platform/posix/InstanceGuard.h"
#include "platform/posix/SignalBridge.h"
#include "platform/qt/QtClipboardService.h"
#include "platform/qt/QtUi.h"
#include "print/QtFontDialog.h"
#include "sound/QtFileOpenDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QPixmapCache>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <thread>

// At most this much of the end sound keeps the process.
constexpr int kLongestEndSoundMs = 5000;

// The window has gone and everything is saved; the end sound was asked for last. Ending the
// process now would cut it off, so the process stays, hidden, until it has played to its end
// (bounded; a sound server that does not take it holds nothing). The event loop runs
// meanwhile, so the X server sees the window go at once and this process still answers it.
static void lingerForEndSound(SoundPlayer& sound)
{
    QEventLoop loop;
    std::thread waiter([&sound, &loop] {
        sound.awaitEnd(kLongestEndSoundMs);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    waiter.join();
}

static int run(int argc, char** argv)
{
    FontConfigurationAhead fontConfiguration;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pastrel"));
    QApplication::setOrganizationName(QStringLiteral("Pastrel"));
    // The window closes only through its own close request, which ends the process.
    QApplication::setQuitOnLastWindowClosed(false);
    // The style keeps what it paints for menus in the toolkit's pixmap cache under keys that
    // are new for every menu opened: many small pieces, up to 10 MB of pixels plus their keys.
    // A program that stays open all day keeps it small.
    QPixmapCache::setCacheLimit(1024);

    QTranslator qtJapanese;
    if (qtJapanese.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtJapanese);
    fontConfiguration.wait();
    RegisterFontSubstitutions();
    UseJapaneseUiFont();

    AppState state;
    state.folders = FindFolders(QApplication::applicationDirPath(),
                                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    QtClipboardService clipboard({}, QtClipboardService::keeperBesideExecutable());
    QtSettingsStore settings;
    QtUi ui;
    SoundModulePlayer sound(SoundModulePlayer::besideExecutable());
    InstanceGuard instance;
    ViewerHelp help(ViewerHelp::besideExecutable());
    ModulePrinter printer(ModulePrinter::besideExecutable(), help, ui);
    QtFontDialog fontDialog(help, ui);
    QtFileOpenDialog fileOpen;
    Platform platform{clipboard, settings, ui, sound, instance, help, printer, printer, fontDialog, fileOpen};

    frmMain w(state, platform);
    if (!w.load())
        return 0;

    // A desktop logout and a kill reach the same close request as the close box.
    SignalBridge bridge;
    QObject::connect(&bridge, &SignalBridge::terminationRequested, &w, &frmMain::close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &w, [&w](QSessionManager&) { w.close(); });

    w.show();
    const int code = app.exec();
    lingerForEndSound(sound);
    return code;
}

int main(int argc, char** argv)
{
    const int code = run(argc, argv);
    // Everything is saved and every window gone. Qt Multimedia 6.4 closes its sound server
    // connection at library unload without the lock its own thread holds, which aborts now
    // and then; the process ends here, before that.
    std::fflush(nullptr);
    std::_Exit(code);
}
