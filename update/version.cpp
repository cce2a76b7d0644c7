/*
 * Decides which of two dotted versions is newer at the first part that differs.
 */
#include "update/version.h"

#include <QStringList>

namespace kzw::update {

int compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.trimmed().split(u'.');
    const QStringList right = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        // Past its end the shorter one gives 0: for 1.3 and 1.3.1 the third round compares 0 with
        // 1.
        const qulonglong x = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong y = i < right.size() ? right[i].toULongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace kzw::update
