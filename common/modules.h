#pragma once

#include <QFunctionPointer>
#include <QString>

namespace kzw {

// The program keeps what it needs only for some features (the speech engine, the progress charts,
// the HTTP client) in modules beside itself, loaded at the first use, so a start that does not use
// them neither maps those libraries nor pays for their relocations.

// The folder the modules are in: $KZW_MODULE_DIR when set (the build tree's tests and benchmarks
// set it), otherwise modules/ in the program's own folder.
QString moduleDirectory();

// Loads the module `name` (the file lib<name>.so in `directory`) once, keeps it loaded for the rest
// of the process, and resolves `symbol` in it. Returns nullptr when either fails, with the reason
// in `*error` (a text for the learner, with the loader's own words). Safe from any thread.
QFunctionPointer resolveModuleSymbol(const QString& directory, const QString& name, const char* symbol,
                                     QString* error);

} // namespace kzw
