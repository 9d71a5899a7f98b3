#pragma once

#include "app/Platform.h"

#include <QObject>
#include <functional>
#include <memory>

class FontConfigurationAhead;

// Begun before the application exists: the system's font configuration is read meanwhile on
// a thread of its own, since connecting to the display is mostly waiting.
class FontsAhead {
public:
    FontsAhead();
    ~FontsAhead();
    // Once the application and its translator are there: waits for the configuration and
    // makes the program's font substitutes and Japanese UI font those of every window.
    void ready();

private:
    std::unique_ptr<FontConfigurationAhead> ahead_;
};

// Everything the program asks of the system, made for the window system Qt runs on, and
// owned here for the life of the program. Needs the application made.
class SystemPlatform {
public:
    virtual ~SystemPlatform() = default;
    virtual Platform& platform() = 0;
    // From now on a request to end from outside (SIGTERM, SIGHUP, SIGINT, the desktop's
    // logout) calls close, while receiver lives.
    virtual void routeEndRequests(QObject* receiver, std::function<void()> close) = 0;
};

std::unique_ptr<SystemPlatform> CreatePlatform();
