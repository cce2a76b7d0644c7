#pragma once

#include "backup/backupfolder.h"

#include <optional>

namespace kzw::backup {

// A backup's record, "manifest.json" in its folder: when and why it was made, what its history and
// own book hold, and each file with its size and digest.

// The record in `folder`, or none when it is missing or not one this program wrote.
std::optional<BackupInfo> readManifest(const QString& folder);
// The same for a record's bytes, as of a backup in `folder`.
std::optional<BackupInfo> manifestFrom(const QByteArray& record, const QString& folder);
// Writes the record of `backup` into its folder, flushed.
void writeManifest(const BackupInfo& backup);

QString kindName(Kind kind);
std::optional<Kind> kindFromName(const QString& name);

} // namespace kzw::backup
