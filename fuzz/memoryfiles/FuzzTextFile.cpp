// Text memory files: any bytes read back as a text, and that text written and read again
// is the same text.
#include "memory/MemoryFiles.h"
#include "platform/PlatformError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    try {
        text = TextFromFileBytes(bytes);
    } catch (const PlatformError&) {
        return 0;
    }
    if (TextFromFileBytes(TextFileBytes(text)) != text)
        std::abort();
    return 0;
}
