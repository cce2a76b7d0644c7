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

// Whether `error` may come from a service started anew since this process first spoke to it (the
// desktop restarted its keyring): it no longer knows the process's session ("NoSession", which GIO
// passes on as an unnamed D-Bus error) or an object the process had learnt of. A prompt the learner
// declined is none of these.
bool serviceStartedAnew(const GError* error) {
    return (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_DBUS_ERROR) ||
           (error->domain == G_DBUS_ERROR &&
            (error->code == G_DBUS_ERROR_UNKNOWN_OBJECT || error->code == G_DBUS_ERROR_UNKNOWN_METHOD));
}

Unavailable takeError(GError* error, bool* anew = nullptr) {
    if (anew)
        *anew = serviceStartedAnew(error);
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return {QStringLiteral("系统没有可用的密钥服务"), message};
}

class SecretServicePasswords final : public kzw::sync::PasswordStore {
public:
    Lookup lookup(const QString& server, const QString& user) override {
        bool anew = false;
        Lookup result = lookupOnce(server, user, anew);
        if (anew) {
            // libsecret keeps its session with the service for the process: a service started anew
            // knows it no more. One more try over a new one (never after a prompt the learner declined).
            secret_service_disconnect();
            result = lookupOnce(server, user, anew);
        }
        return result;
    }

    Unavailable store(const QString& server, const QString& user, const QString& password) override {
        bool anew = false;
        Unavailable unkept = storeOnce(server, user, password, anew);
        if (anew) {
            secret_service_disconnect();
            unkept = storeOnce(server, user, password, anew);
        }
        return unkept;
    }

private:
    static Lookup lookupOnce(const QString& server, const QString& user, bool& anew) {
        Lookup result;
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (error) {
            result.unavailable = takeError(error, &anew);
            return result;
        }
        const QByteArray serverText = server.toUtf8();
        const QByteArray userText = user.toUtf8();
        GHashTable* attributes =
            secret_attributes_build(schema(), "server", serverText.constData(), "user", userText.constData(), nullptr);
        // A locked keyring is asked to unlock: the desktop shows its prompt, and the search waits
        // for the learner's answer.
        GList* items = secret_service_search_sync(
            service, schema(), attributes, SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
            nullptr, &error);
        g_hash_table_unref(attributes);
        g_object_unref(service);
        if (error) {
            result.unavailable = takeError(error, &anew);
            return result;
        }
        if (items) {
            auto* item = static_cast<SecretItem*>(items->data);
            if (secret_item_get_locked(item)) {
                result.locked = true;
            } else if (SecretValue* value = secret_item_get_secret(item)) {
                result.password = QString::fromUtf8(secret_value_get_text(value));
                secret_value_unref(value);
            }
        }
        g_list_free_full(items, g_object_unref);
        return result;
    }

    static Unavailable storeOnce(const QString& server, const QString& user, const QString& password, bool& anew) {
        GError* error = nullptr;
        const QString label = QStringLiteral("悦词坊同步：%1@%2").arg(user, server);
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
                                   password.toUtf8().constData(), nullptr, &error, "server",
                                   server.toUtf8().constData(), "user", user.toUtf8().constData(), nullptr);
        return error ? takeError(error, &anew) : Unavailable();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT kzw::sync::PasswordStore* kzw_make_password_store() {
    return new SecretServicePasswords;
}
