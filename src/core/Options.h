#pragma once

#include <cstdint>

// The seven further options, 1 set and 0 clear (SecondStart: any non-zero value is set).
struct Options {
    int16_t SecondStart = 0;
    int16_t TitleLogo = 0;
    int16_t BotanVis = 0;
    int16_t Cyaret = 0;
    int16_t WavPro = 0;
    int16_t PosMemory = 0;
    int16_t Pastrel = 0;

    bool operator==(const Options&) const = default;
};
