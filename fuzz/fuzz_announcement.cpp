// The start-up announcement's body from a server.
#include "net/announcement.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const kzw::net::BannerFields before;
    const kzw::net::AnnouncementResult result = kzw::net::applyAnnouncement(body, before);
    // An announcement that does not say "1" changes nothing.
    if (!result.fields.visible && !(result.fields == before))
        __builtin_trap();
    return 0;
}
