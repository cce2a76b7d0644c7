#pragma once

#include "shell/programparts.h"

#include <QString>

#include <memory>

namespace kzw::app {

// The composition root: the one place that makes the program's parts (ProgramParts), for the
// program and for its tests alike. The session (with the dictionary its own book finds entries in)
// comes first: its settings key is derived while the application object is made. The rest is made
// by completeForDesktop() once the application exists, each part only where it is still empty, so
// a test hands in a fake by setting that member before.
struct Services final : ProgramParts {
    Services(QString programFolder, QString settingsPassword);

    // The installed program: the build's settings key, update source and restart.
    static std::unique_ptr<Services> forProgram(const QString& programFolder);

    // Fills every empty member with the program's own part.
    void completeForDesktop();

private:
    void finishRestore();
};

} // namespace kzw::app
