#pragma once

#include <QString>

#include <memory>

namespace kzw::web {

class WebParts;

// The program's web side: it loads the module kzw_web from `moduleDirectory` at the first page it
// is asked for, or on a thread of its own from preload() on, so the module's libraries can be mapped
// while the window paints. The returned parts forward everything to the module's.
std::unique_ptr<WebParts> moduleWebParts(const QString& moduleDirectory, const QString& programFolder);

} // namespace kzw::web
