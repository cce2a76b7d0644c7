// The sync password in the desktop's secret service, through libsecret: the module kzw_secrets.
// GLib's headers use "signals" as a name, which Qt's headers make a keyword: they come first.
#include <libsecret/secret.h>

#include "sync/passwordstore.h"

#include <mutex>
#include <string>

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

// The unique bus name of the secret service now (empty when none runs).
std::string serviceOwner() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return {};
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", "org.freedesktop.secrets"),
                                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return {};
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string result = owner;
    g_variant_unref(reply);
    return result;
}

// libsecret keeps one session with the service for the whole process. When the desktop has started
// its keyring anew since the last call (a new owner of the service's name), that session and every
// object learnt through it are gone: the call goes over a new session. Deciding before the call, not
// by retrying a failed one, keeps a prompt the learner declined from being asked twice.
template <typename Call>
auto withCurrentService(Call call) {
    static std::mutex guard;
    static std::string lastOwner; // of the service this process last spoke to
    std::lock_guard lock(guard);
    const std::string owner = serviceOwner();
    if (!lastOwner.empty() && owner != lastOwner)
        secret_service_disconnect();
    auto result = call();
    lastOwner = serviceOwner(); // the call may have started the service
    return result;
}

class SecretServicePasswords final : public kzw::sync::PasswordStore {
public:
    Lookup lookup(const QString& server, const QString& user) override {
        return withCurrentService([&] { return lookupOnce(server, user); });
    }

    Unavailable store(const QString& server, const QString& user, const QString& password) override {
        return withCurrentService([&] { return storeOnce(server, user, password); });
    }

private:
    static Lookup lookupOnce(const QString& server, const QString& user) {
        Lookup result;
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (error) {
            result.unavailable = takeError(error);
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
            result.unavailable = takeError(error);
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

    static Unavailable storeOnce(const QString& server, const QString& user, const QString& password) {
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
