#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace kzw::sync {

// Where the sync password is kept between runs: the desktop's secret service, never a file.
class PasswordStore {
public:
    virtual ~PasswordStore() = default;

    // Why the store cannot be used: the reason in Chinese, and the service's own words for
    // "详细信息". Empty when it can.
    struct Unavailable {
        QString reason;
        QString details;
        bool isEmpty() const { return reason.isEmpty(); }
    };
    struct Lookup {
        std::optional<QString> password; // none: nothing kept for this server and user, or locked
        Unavailable unavailable;         // why the store cannot be used at all
        bool locked = false;             // it is kept, but its keyring stayed locked (the learner declined)
    };
    // May block on the desktop's service: call it from a worker thread.
    virtual Lookup lookup(const QString& server, const QString& user) = 0;
    // Keeps the password; returns why it could not (empty when it did). May block like lookup.
    virtual Unavailable store(const QString& server, const QString& user, const QString& password) = 0;
};

// The desktop's secret service (GNOME Keyring, KWallet …) through libsecret, in the module
// kzw_secrets, loaded at the first look-up or store: a run that never syncs maps none of libsecret
// and GIO. When the module cannot be loaded there is no secret service, and the loader says why.
std::unique_ptr<PasswordStore> secretServicePasswords(const QString& moduleDirectory);

// The module's factory.
using MakePasswordStore = PasswordStore* (*)();
inline constexpr char makePasswordStoreSymbol[] = "kzw_make_password_store";

} // namespace kzw::sync
