// The sync password in the desktop's secret service, through libsecret: the module kzw_secrets.
// GLib's headers use "signals" as a name, which Qt's headers make a keyword: they come first.
#include <libsecret/secret.h>

#include "sync/passwordstore.h"

namespace {

const SecretSchema* schema() {
    static const SecretSchema passwords = {
        "org.kzw.Sync",
        SECRET_SCHEMA_NONE,
        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &passwords;
}

using Unavailable = kzw::sync::PasswordStore::Unavailable;

Unavailable takeError(GError* error) {
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return {QStringLiteral("系统没有可用的密钥服务"), message};
}

class SecretServicePasswords final : public kzw::sync::PasswordStore {
public:
    Lookup lookup(const QString& server, const QString& user) override {
        GError* error = nullptr;
        gchar* found =
            secret_password_lookup_sync(schema(), nullptr, &error, "server", server.toUtf8().constData(),
                                        "user", user.toUtf8().constData(), nullptr);
        Lookup result;
        if (error) {
            result.unavailable = takeError(error);
        } else if (found) {
            result.password = QString::fromUtf8(found);
            secret_password_free(found);
        }
        return result;
    }

    Unavailable store(const QString& server, const QString& user, const QString& password) override {
        GError* error = nullptr;
        const QString label = QStringLiteral("悦词坊同步：%1@%2").arg(user, server);
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
                                   password.toUtf8().constData(), nullptr, &error, "server",
                                   server.toUtf8().constData(), "user", user.toUtf8().constData(), nullptr);
        return error ? takeError(error) : Unavailable();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT kzw::sync::PasswordStore* kzw_make_password_store() {
    return new SecretServicePasswords;
}
