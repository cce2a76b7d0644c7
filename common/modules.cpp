#include "common/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace kzw {

QString moduleDirectory() {
    const QString override = qEnvironmentVariable("KZW_MODULE_DIR");
    return override.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/modules") : override;
}

QFunctionPointer resolveModuleSymbol(const QString& directory, const QString& name, const char* symbol,
                                     QString* error) {
    const QString path = QDir(directory).filePath(QStringLiteral("lib%1.so").arg(name));
    // QLibrary loads a file once per process however many objects name it, and the object going
    // away does not unload it.
    QLibrary library(path);
    if (!library.load()) {
        *error = QStringLiteral("程序组件 %1 无法载入：%2").arg(name, library.errorString());
        return nullptr;
    }
    const QFunctionPointer function = library.resolve(symbol);
    if (!function)
        *error = QStringLiteral("程序组件 %1 不完整：%2").arg(name, library.errorString());
    return function;
}

} // namespace kzw
