#pragma once

#include <QFile>
#include <QString>

namespace kzw::test {

// Whether a file whose name contains `part` is mapped into this process now (/proc/self/maps):
// how a test sees that a library was, or was not yet, loaded.
inline bool libraryMapped(const QString& part) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return QString::fromUtf8(maps.readAll()).contains(part);
}

} // namespace kzw::test
