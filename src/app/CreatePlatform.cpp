/*
 * Builds and owns the Linux side of the program's system services. FontsAhead starts reading the
 * font configuration early and applies the fonts in ready(), while CreatePlatform makes one
 * LinuxPlatform, whose members are wired to each other and handed out together through platform().
 * The application object must exist before CreatePlatform, which asks Qt for its platform name.
 */
#include "app/CreatePlatform.h"

#include "help/ViewerHelp.h"
#include "platform/audio/SoundModulePlayer.h"
#include "platform/cups/ModulePrinter.h"
#include "platform/fontconfig/Fonts.h"
#include "platform/ini/QtSettingsStore.h"
#include "platform/posix/InstanceGuard.h"
#include "platform/posix/SignalBridge.h"
#include "platform/qt/QtUi.h"
#include "platform/windowsystem/WindowSystem.h"
#include "print/QtFontDialog.h"
#include "sound/QtFileOpenDialog.h"

#include <QGuiApplication>
#include <QSessionManager>

FontsAhead::FontsAhead() : ahead_(std::make_unique<FontConfigurationAhead>()) {}

// Defined here, where FontConfigurationAhead is a complete type, as unique_ptr needs to delete it.
FontsAhead::~FontsAhead() = default;

void FontsAhead::ready()
{
    // Comes first, so that the font calls below start only after the reading has ended.
    ahead_->wait();
    RegisterFontSubstitutions();
    UseJapaneseUiFont();
}

namespace {
class LinuxPlatform : public SystemPlatform {
public:
    LinuxPlatform()
        : windowSystem_(CreateWindowSystem(QGuiApplication::platformName())), ui_(*windowSystem_.placement),
          sound_(SoundModulePlayer::besideExecutable()), help_(ViewerHelp::besideExecutable()),
          printer_(ModulePrinter::besideExecutable(), help_, ui_), fontDialog_(help_, ui_),
          platform_{*windowSystem_.clipboard, settings_, ui_, sound_, instance_, help_, printer_, printer_, fontDialog_, fileOpen_}
    {
    }

    Platform& platform() override { return platform_; }

    void routeEndRequests(QObject* receiver, std::function<void()> close) override
    {
        // A desktop logout and a kill reach the same close request as the close box.
        bridge_ = std::make_unique<SignalBridge>();
        QObject::connect(bridge_.get(), &SignalBridge::terminationRequested, receiver, close);
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, receiver, [close](QSessionManager&) { close(); });
    }

private:
    // Members are built in this order and destroyed in reverse: ui_ needs windowSystem_, printer_
    // and fontDialog_ need help_ and ui_, and platform_ is put together from those above it.
    WindowSystem windowSystem_;
    QtSettingsStore settings_;
    QtUi ui_;
    SoundModulePlayer sound_;
    InstanceGuard instance_;
    ViewerHelp help_;
    ModulePrinter printer_;
    QtFontDialog fontDialog_;
    QtFileOpenDialog fileOpen_;
    Platform platform_;
    std::unique_ptr<SignalBridge> bridge_;
};
} // namespace

std::unique_ptr<SystemPlatform> CreatePlatform() { return std::make_unique<LinuxPlatform>(); }
