#pragma once

#include <QFile>

namespace kzw::test {

// This process's resident memory now, in KiB (/proc/self/statm).
inline long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/statm");
    return statm.readAll().split(' ').value(1).toLong() * 4;
}

// Whether freed memory goes back to the C library's heap, as in the program: under AddressSanitizer
// it waits in the sanitizer's quarantine, and what a test measures of the heap says nothing.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool plainHeap = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool plainHeap = false;
#else
inline constexpr bool plainHeap = true;
#endif
#else
inline constexpr bool plainHeap = true;
#endif

} // namespace kzw::test
