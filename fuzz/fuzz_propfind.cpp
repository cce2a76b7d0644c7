// A WebDAV folder listing from a server (PROPFIND's multistatus).
#include "sync/propfind.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    const kzw::sync::Listing listing = kzw::sync::readListing(xml, QStringLiteral("/dav/kzw/"));
    // Nothing outside the folder, and nothing deeper than one name, is ever listed.
    for (const auto& entry : listing.entries)
        if (entry.name.isEmpty() || entry.name.contains(u'/') || entry.name == QLatin1String("..") ||
            entry.name == QLatin1String("."))
            __builtin_trap();
    return 0;
}
