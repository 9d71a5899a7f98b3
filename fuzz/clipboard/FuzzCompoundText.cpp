// Compound text from another program's clipboard: any bytes give a text or a clear failure,
// and plain ASCII without escapes comes back as it was.
#include "platform/PlatformError.h"
#include "platform/x11/CompoundText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QString text = DecodeCompoundText(bytes);
        if (!bytes.contains('\x1b') && text.size() != bytes.size())
            std::abort(); // without escapes every byte is one character
    } catch (const PlatformError&) {
    }
    return 0;
}
