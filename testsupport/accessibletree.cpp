/*
 * Walks an accessible tree by recursion, either gathering texts or stopping at the first match.
 */
#include "testsupport/accessibletree.h"

#include <QAccessible>

namespace kzw::test {

QStringList namesBelow(QAccessibleInterface* root, int depth) {
    QStringList names;
    // Depths 0 to 12 read children, so a walk begun at 0 reaches 13 levels below its root.
    if (!root || depth > 12)
        return names;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        // Empty texts are added too, keeping name and value in pairs.
        names << child->text(QAccessible::Name) << child->text(QAccessible::Value);
        names << namesBelow(child, depth + 1);
    }
    return names;
}

QAccessibleInterface* interfaceNamed(QAccessibleInterface* root, const QString& name, int depth) {
    if (!root || depth > 12)
        return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        if (child->text(QAccessible::Name) == name)
            return child;
        // A deep match under this child wins over a later sibling.
        if (QAccessibleInterface* found = interfaceNamed(child, name, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace kzw::test
