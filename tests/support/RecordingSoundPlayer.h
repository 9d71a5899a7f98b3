#pragma once

#include "platform/SoundPlayer.h"

#include <QStringList>

class RecordingSoundPlayer : public SoundPlayer {
public:
    QStringList played; // "path" or "path (wait)"
    void play(const QString& path, bool wait) override { played << (wait ? path + QStringLiteral(" (wait)") : path); }
};
