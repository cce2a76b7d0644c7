#pragma once

#include <QStringList>

class QAccessibleInterface;

namespace kzw::test {

// Every name and value in the accessible tree below `root`, depth first, reached through child()
// alone, as a screen reader walks it.
QStringList namesBelow(QAccessibleInterface* root, int depth = 0);
// The first interface below `root` named `name`, found the same way; null when there is none.
QAccessibleInterface* interfaceNamed(QAccessibleInterface* root, const QString& name, int depth = 0);

} // namespace kzw::test
