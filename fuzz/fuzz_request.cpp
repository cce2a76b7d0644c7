// A request line on the single-copy guard's socket, from any process of the same user.
#include "app/singleinstance.h"

#include <cstddef>
#include <cstdint>

using kzw::app::SingleInstance;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SingleInstance::RequestRead read = SingleInstance::readRequest(bytes);
    // Only a request brings the window forward, and only a token that may travel comes with it.
    if (read.kind == SingleInstance::RequestRead::Kind::Restore &&
        (!bytes.startsWith(SingleInstance::Request.chopped(1)) ||
         (!read.token.isEmpty() && !SingleInstance::isValidToken(read.token))))
        __builtin_trap();
    // Nothing waits for more than a request can hold.
    if (read.kind == SingleInstance::RequestRead::Kind::Incomplete &&
        bytes.size() > SingleInstance::Request.size() + 1 + SingleInstance::MaxTokenBytes)
        __builtin_trap();
    return 0;
}
