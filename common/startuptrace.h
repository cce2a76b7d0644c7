#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <cstdio>

namespace kzw {

// A mark of a start-up step, for bench/startup_trace.sh: with $KZW_STARTUP_TRACE set, each goes to
// standard error as "kzw-startup <milliseconds since 1970> <step>"; otherwise nothing happens.
inline void startupMark(const char* step) {
    static const bool tracing = qEnvironmentVariableIsSet("KZW_STARTUP_TRACE");
    if (tracing)
        std::fprintf(stderr, "kzw-startup %lld %s\n",
                     static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), step);
}

} // namespace kzw
