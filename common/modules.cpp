/*
 * Loads a shared library at the first request for a symbol and accepts it only if the interface
 * text it reports equals the one built into this program. Module::resolve() triggers load() once,
 * then looks up the symbol or hands back the stored reason. A failed load is not retried.
 */
#include "common/modules.h"

#include "buildsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace kzw {

QString moduleDirectory() {
    const QString override = qEnvironmentVariable("KZW_MODULE_DIR");
    return override.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/modules") : override;
}

const char* programModuleInterface() {
    return build::moduleInterface;
}

Module::Module(QString directory, QString name)
    : m_directory(std::move(directory))
    , m_name(std::move(name)) {}

// The library stays loaded: what it made may still be in use when its Module goes.
Module::~Module() = default;

void Module::load() {
    auto library =
        std::make_unique<QLibrary>(QDir(m_directory).filePath(QStringLiteral("lib%1.so").arg(m_name)));
    if (!library->load()) {
        m_failure = QStringLiteral("程序组件 %1 无法载入：%2").arg(m_name, library->errorString());
        return;
    }
    const auto built = reinterpret_cast<ModuleInterface>(library->resolve(moduleInterfaceSymbol));
    // A module without the interface symbol yields an empty text and is reported as 未标明版本.
    const QString interface = built ? QString::fromLatin1(built()) : QString();
    if (interface != QLatin1String(programModuleInterface())) {
        m_failure = QStringLiteral("程序组件 %1 属于另一版本的程序（%2），与本程序（%3）不符：%4")
                        .arg(m_name, interface.isEmpty() ? QStringLiteral("未标明版本") : interface,
                             QLatin1String(programModuleInterface()), library->fileName());
        return;
    }
    // Set after both checks, so a non-null m_library means an accepted module.
    m_library = std::move(library);
}

QFunctionPointer Module::resolve(const char* symbol, QString* reason) {
    // Concurrent callers wait here until load() has finished; afterwards m_library and m_failure
    // no longer change.
    std::call_once(m_loading, [this] { load(); });
    if (!m_library) {
        *reason = m_failure;
        return nullptr;
    }
    const QFunctionPointer function = m_library->resolve(symbol);
    if (!function)
        *reason = QStringLiteral("程序组件 %1 不完整：%2").arg(m_name, m_library->errorString());
    return function;
}

} // namespace kzw
