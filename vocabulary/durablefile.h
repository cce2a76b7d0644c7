#pragma once

#include <QByteArray>
#include <QString>

namespace kzw {

// Small file steps that reach the disk before they return. Each throws StoreError naming the path;
// a file that could not be written whole is removed.

// Writes `content` as the file at `path`, readable by the learner alone, and flushes it.
void writeDurably(const QString& path, const QByteArray& content);
// Copies `source` to `target` (readable by the learner alone) and flushes it.
void copyDurably(const QString& source, const QString& target);
// Flushes a file written by other means.
void syncFile(const QString& path);
// Flushes a folder, so that names made, renamed or removed in it last.
void syncFolder(const QString& path);
// Renames `from` to `to` (replacing `to`) and flushes the folder of `to`.
void renameDurably(const QString& from, const QString& to);

} // namespace kzw
