#pragma once

#include <QFunctionPointer>
#include <QString>

#include <memory>
#include <mutex>

class QLibrary;

namespace kzw {

// The program keeps what it needs only for some features (the speech engine, the progress charts,
// the HTTP client) in modules beside itself, loaded at the first use, so a start that does not use
// them neither maps those libraries nor pays for their relocations.

// The folder the modules are in: $KZW_MODULE_DIR when set (the build tree's tests and benchmarks
// set it), otherwise modules/ in the program's own folder.
QString moduleDirectory();

// What every module exports (built into it by kzw_add_module): the interface it was built for, the
// program's version with a digest of the module interfaces' headers.
inline constexpr char moduleInterfaceSymbol[] = "kzw_module_interface";
using ModuleInterface = const char* (*)();
// The interface this program was built for.
const char* programModuleInterface();

// One module (the file lib<name>.so in a folder), loaded at the first resolve() and kept for the rest
// of the process. It is used only when it was built for this program's interface: a module of
// another build, or of one from before the interface was recorded, is refused with a reason that
// names it, and its feature stays off. Safe from any thread.
class Module final {
public:
    Module(QString directory, QString name);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The factory `symbol`; nullptr when the module cannot be used, with the reason in `*reason` (a
    // text for the learner, with the loader's own words).
    QFunctionPointer resolve(const char* symbol, QString* reason);
    const QString& name() const { return m_name; }

private:
    void load();

    QString m_directory;
    QString m_name;
    std::once_flag m_loading;
    std::unique_ptr<QLibrary> m_library; // set when the module loaded and fits
    QString m_failure;                   // why it cannot be used, once loading has failed
};

// The factory `symbol` of a module, a function of type `Signature` (`Chart*(const Data&, QWidget*)`),
// resolved at the first get() from whichever thread and kept; a module that cannot be used is tried
// once, and failure() says why. A get() while another thread resolves waits for it.
template <typename Signature> class ModuleFactory final {
public:
    ModuleFactory(QString directory, QString name, const char* symbol)
        : m_module(std::move(directory), std::move(name))
        , m_symbol(symbol) {}

    // The factory; null when the module cannot be used.
    Signature* get() {
        std::call_once(m_resolved, [this] {
            m_make = reinterpret_cast<Signature*>(m_module.resolve(m_symbol, &m_failure));
        });
        return m_make;
    }
    // Why get() gives nothing (a text for the learner, with the loader's own words).
    const QString& failure() const { return m_failure; }

private:
    Module m_module;
    const char* m_symbol;
    std::once_flag m_resolved;
    Signature* m_make = nullptr;
    QString m_failure;
};

// The one object of `Interface` a module makes with its factory `symbol` (`Interface* make()`),
// made at the first get() from whichever thread and kept; a module that cannot be used is tried
// once, and failure() says why.
template <typename Interface>
class ModuleObject final {
public:
    ModuleObject(QString directory, QString name, const char* symbol)
        : m_factory(std::move(directory), std::move(name), symbol) {}

    // The object; null when the module cannot be used.
    Interface* get() {
        std::call_once(m_made, [this] {
            if (const auto make = m_factory.get())
                m_object.reset(make());
        });
        return m_object.get();
    }
    // Why get() gives nothing (a text for the learner, with the loader's own words).
    const QString& failure() const { return m_factory.failure(); }

private:
    ModuleFactory<Interface*()> m_factory;
    std::once_flag m_made;
    std::unique_ptr<Interface> m_object;
};

} // namespace kzw
