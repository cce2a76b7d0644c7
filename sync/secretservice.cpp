/*
 * Passes look-ups and stores on to the PasswordStore obtained from the module kzw_secrets, and
 * answers by itself when there is none.
 */
#include "sync/passwordstore.h"

#include "common/modules.h"


namespace kzw::sync {

namespace {

// The secret service as the module kzw_secrets gives it, loaded by the first call (from whichever
// thread).
class ModulePasswords final : public PasswordStore {
public:
    explicit ModulePasswords(const QString& moduleDirectory)
        : m_store(moduleDirectory, QStringLiteral("kzw_secrets"), makePasswordStoreSymbol) {}

    Lookup lookup(const QString& server, const QString& user) override {
        PasswordStore* store = m_store.get();
        // The missing module shows only in `unavailable`; `password` alone would look like nothing
        // kept.
        return store ? store->lookup(server, user) : Lookup{std::nullopt, unavailable()};
    }
    Unavailable store(const QString& server, const QString& user, const QString& password) override {
        PasswordStore* store = m_store.get();
        return store ? store->store(server, user, password) : unavailable();
    }

private:
    // Called only after m_store.get() has given null, so that failure() speaks of that attempt.
    Unavailable unavailable() const { return {QStringLiteral("系统没有可用的密钥服务"), m_store.failure()}; }

    ModuleObject<PasswordStore> m_store;
};

} // namespace

std::unique_ptr<PasswordStore> secretServicePasswords(const QString& moduleDirectory) {
    return std::make_unique<ModulePasswords>(moduleDirectory);
}

} // namespace kzw::sync
