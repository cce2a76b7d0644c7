#pragma once

#include <QString>

namespace kzw::sync {

// Where this computer syncs ("同步设置"): the server, the folder on it and the user name, kept in an
// INI file beside the history. Each computer keeps its own; the password is never in it (see
// PasswordStore).
struct SyncSettings {
    static constexpr char DefaultFolder[] = "kzw";

    QString server; // "https://dav.jianguoyun.com/dav/"
    QString folder = QString::fromLatin1(DefaultFolder);
    QString user;

    // Whether there is somewhere to sync to.
    bool isSet() const { return !server.isEmpty() && !user.isEmpty(); }
    // The sync folder's address: the folder right under the server's address, with a slash.
    QString folderAddress() const;
    // Why the settings cannot be used (empty when they can): the server's address (see
    // addressProblem), or a folder name that is not one plain name.
    QString problem() const;

    // The settings file for a history at `progressPath`.
    static QString pathFor(const QString& progressPath);
    static SyncSettings load(const QString& path);
    // Throws StoreError when the file cannot be written.
    void save(const QString& path) const;
};

} // namespace kzw::sync
