// A backup's record (manifest.json) as a damaged disk may leave it.
#include "backup/manifest.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray record(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = QStringLiteral("/backups/20261201-090000");
    const std::optional<kzw::backup::BackupInfo> backup = kzw::backup::manifestFrom(record, folder);
    if (!backup)
        return 0;
    // Every file a record names lies inside its backup, once.
    for (const kzw::backup::BackedUpFile& file : backup->files) {
        const QString path = QDir::cleanPath(backup->filePath(file.name));
        if (!path.startsWith(folder + QLatin1Char('/')) || file.size < 0 || file.digest.size() != 32)
            __builtin_trap();
    }
    return 0;
}
