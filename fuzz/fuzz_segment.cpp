// A sync segment from a server: read within its bounds or refused, never more.
#include "sync/segment.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const kzw::sync::SegmentRead read = kzw::sync::readSegment(bytes, QStringLiteral("0123456789abcdef0123456789abcdef"));
    // What is read back must write back to a segment that reads the same.
    if (read.ok() && kzw::sync::readSegment(kzw::sync::writeSegment(QStringLiteral("0123456789abcdef0123456789abcdef"), read.events),
                                            QStringLiteral("0123456789abcdef0123456789abcdef"))
                             .events != read.events)
        __builtin_trap();
    return 0;
}
