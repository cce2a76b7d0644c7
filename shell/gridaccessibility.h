#pragma once

#include <QString>
#include <QVariant>

namespace kzw {

// The level a `color` value stands for, as a screen reader reads the swatch: the level box's
// caption ("一级重点记忆" …), or nothing for no level or an unknown colour.
QString levelText(const QVariant& color);

// Installs the accessible interfaces of the word grid's own widgets (its footer row), so screen
// readers can read what they paint. Safe to call more than once.
void installGridAccessibility();

} // namespace kzw
