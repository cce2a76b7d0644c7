#pragma once

#include "common/privatefolder.h"

#include <QString>

namespace kzw {

// Where the learner's vocabulary is opened. Beside the program ("wd.cfg" in `programFolder`) when
// the learner may write it and its folder, as in a build tree or an installation of one's own.
// Otherwise (a system-wide installation, and always for the Debian package, whose mark "packaged"
// lies beside the program) the learner's own copy, "wd.cfg" in `dataFolder`, readable by the
// learner alone: made at
// the first start from the shipped file, written under a temporary name, flushed to disk and only
// then renamed, so a kill never leaves a half store under the real name; an existing copy is used as
// it is. Throws StoreError when the copy cannot be made; nothing half-written stays then.
QString learnerVocabulary(const QString& programFolder, const QString& dataFolder = learnerDataFolder());

// The same for any store shipped with the program: `file` is its path relative to the program
// folder, and the learner's copy goes to the same path relative to `dataFolder` (a word book's copy
// is made only when the learner opens the book).
QString learnerStore(const QString& programFolder, const QString& file, const QString& dataFolder);
// Where the learner's levels of a shipped store are kept, made or not: the shipped file where it is
// used in place, otherwise the learner's copy in `dataFolder`.
QString learnerStorePath(const QString& programFolder, const QString& file, const QString& dataFolder);
// Where learnerStore would open the store, without making a copy: the shipped file until the
// learner's copy exists.
QString existingLearnerStore(const QString& programFolder, const QString& file, const QString& dataFolder);

} // namespace kzw
