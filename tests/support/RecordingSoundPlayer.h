/*
 * A player that makes no sound: play() runs the test's hook first, then notes the path and the
 * wait flag.
 */
#pragma once

#include "platform/SoundPlayer.h"

#include <QStringList>
#include <functional>

class RecordingSoundPlayer : public SoundPlayer {
public:
    QStringList played; // "path" or "path (wait)"
    std::function<void()> onPlay;
    void play(const QString& path, bool wait) override
    {
        if (onPlay)
            onPlay();
        played << (wait ? path + QStringLiteral(" (wait)") : path);
    }
};
