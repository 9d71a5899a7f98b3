// A sound file chosen by the user: any bytes give a sound the device can take or none.
#include "platform/audio/WavFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<WavSound> s = ParseWav(QByteArrayView(data, qsizetype(size)));
    if (!s)
        return 0;
    const int frame = s->format.bytesPerFrame();
    if (frame <= 0 || s->format.sampleRate() <= 0 || s->frames.isEmpty() || s->frames.size() % frame != 0)
        std::abort(); // a sound the device could not take
    // Widening 24-bit samples to 32 is the only growth.
    if (s->frames.size() > qsizetype(size) / 3 * 4 + 4)
        std::abort();
    return 0;
}
