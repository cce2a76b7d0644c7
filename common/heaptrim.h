#pragma once

#include <malloc.h>

namespace kzw {

// Hands the free pages of the C library's heap back to the system (malloc_trim). The C library
// keeps what was freed mapped, so after megabytes of small blocks are freed (a page painted, a
// store copied into memory) the process would hold them as if in use until it ends.
inline void releaseFreeHeap() {
    malloc_trim(0);
}

} // namespace kzw
