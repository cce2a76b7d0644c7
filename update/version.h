#pragma once

#include <QString>

namespace kzw::update {

// Compares dotted version numbers part by part as numbers ("1.10" is newer than "1.9"; "1.3" and
// "1.3.0" are equal). Negative when `a` is older, 0 when equal, positive when newer. A part that
// is not a number counts as 0.
int compareVersions(const QString& a, const QString& b);

} // namespace kzw::update
