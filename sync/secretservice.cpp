#include "sync/passwordstore.h"

#include "common/modules.h"

#include <mutex>

namespace kzw::sync {

namespace {

// The secret service as the module kzw_secrets gives it, loaded by the first call (from whichever
// thread).
class ModulePasswords final : public PasswordStore {
public:
    explicit ModulePasswords(const QString& moduleDirectory)
        : m_module(moduleDirectory, QStringLiteral("kzw_secrets")) {}

    Lookup lookup(const QString& server, const QString& user) override {
        PasswordStore* store = loaded();
        return store ? store->lookup(server, user) : Lookup{std::nullopt, m_loadError};
    }
    Unavailable store(const QString& server, const QString& user, const QString& password) override {
        PasswordStore* store = loaded();
        return store ? store->store(server, user, password) : m_loadError;
    }

private:
    PasswordStore* loaded() {
        std::call_once(m_made, [this] {
            QString reason;
            if (const auto make =
                    reinterpret_cast<MakePasswordStore>(m_module.resolve(makePasswordStoreSymbol, &reason)))
                m_store.reset(make());
            else
                m_loadError = {QStringLiteral("系统没有可用的密钥服务"), reason};
        });
        return m_store.get();
    }

    Module m_module;
    std::once_flag m_made;
    std::unique_ptr<PasswordStore> m_store;
    Unavailable m_loadError;
};

} // namespace

std::unique_ptr<PasswordStore> secretServicePasswords(const QString& moduleDirectory) {
    return std::make_unique<ModulePasswords>(moduleDirectory);
}

} // namespace kzw::sync
