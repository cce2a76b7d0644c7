#pragma once

namespace kzw {

// Installs the accessible interfaces of the word grid's own widgets (its footer row), so screen
// readers can read what they paint; whoever shows a grid calls it first (the word-list panel). Safe
// to call more than once.
void installGridAccessibility();

} // namespace kzw
