#pragma once

#include <QString>

namespace kzw {

// The learner's own data folder: "kzw" under $XDG_DATA_HOME (~/.local/share/kzw). It holds the
// history, the study settings, the single-copy lock and, where needed, the learner's copy of the
// vocabulary.
QString learnerDataFolder();

// Makes `path` a folder of this user that nobody else may enter (mode 0700), with any missing
// parents made as usual. An existing folder of this user is tightened to 0700; a folder of another
// user, or something else at the path, is refused. Returns an empty text on success, otherwise the
// reason (with the path) for the learner.
QString makePrivateFolder(const QString& path);

} // namespace kzw
