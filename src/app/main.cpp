#include "app/Accessibility.h"
#include "app/CreatePlatform.h"
#include "app/Environment.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "platform/SoundPlayer.h"

#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QPixmapCache>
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
    FontsAhead fonts;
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
    fonts.ready();

    installAccessibleFactories();

    AppState state;
    state.folders = FindFolders(QApplication::applicationDirPath(),
                                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    const std::unique_ptr<SystemPlatform> system = CreatePlatform();
    Platform& platform = system->platform();

    frmMain w(state, platform);
    if (!w.load())
        return 0;

    system->routeEndRequests(&w, [&w] { w.close(); });

    w.show();
    const int code = app.exec();
    lingerForEndSound(platform.sound);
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
