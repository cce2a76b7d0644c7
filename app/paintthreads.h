#pragma once

namespace kzw::app {

// Starts the threads Qt's raster engine paints a window of `deviceRows` rows of pixels with, so
// that no paint has to start one while a library is being loaded.
//
// The engine splits a large fill into a part for every 64 rows and hands the parts to the global
// thread pool (Qt 6.4), which starts its threads on demand. Starting a thread needs the dynamic
// loader's lock, which a thread loading a library holds until the library is mapped and
// relocated: the window's first frame, painted while the web module loads, waited for that
// loading (about 8 ms). The threads started here stay in the pool until they have been idle for
// its expiry time (30 s). Returns how many were started.
int startPaintThreads(int deviceRows);

} // namespace kzw::app
