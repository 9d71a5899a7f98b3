// Bitmap memory files: any bytes give a picture or a clean failure.
#include "memory/MemoryFiles.h"
#include "platform/PlatformError.h"

#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const Picture p = BitmapFromFileBytes(bytes);
        if (p.isBitmap())
            (void)PictureFileBytes(p);
    } catch (const PlatformError&) {
    }
    return 0;
}
