#pragma once

#include <QByteArray>
#include <QString>

namespace kzw::update {

// Replaces the program file with a verified download. The download lies beside the program (same
// folder, so the rename cannot cross file systems); it takes the program's permissions, is flushed
// to disk and renamed over the program in one step, while a hard link keeps the old program as
// "<program>.old" until the new one is in place. A kill at any moment leaves the old or the new
// program at its path, never a part of one. Returns an empty text on success, else why it failed
// (the program then stays as it was; the download is removed).
QString installUpdate(const QString& downloaded, const QString& program);

// The SHA-256 of a file, or an empty array when it cannot be read.
QByteArray fileSha256(const QString& path);

} // namespace kzw::update
