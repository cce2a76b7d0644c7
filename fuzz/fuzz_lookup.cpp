// A selection handed over from any web page for look-up, as UTF-8 and as UTF-16.
#include "common/text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString fromUtf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString fromUtf16 = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    for (const QString& selection : {fromUtf8, fromUtf16}) {
        const QString word = kzw::lookupText(selection);
        if (word.size() > selection.size())
            __builtin_trap();
    }
    return 0;
}
