/*
 * Turns a backup's description into JSON and back. Reading is strict, since the names and sizes in
 * a record decide which paths are opened later: a wrong version, kind, time or file entry rejects
 * the whole record, and listBackups then passes over that folder. The backup's own folder is not
 * recorded but supplied by the reader, so a record stays valid when the finished backup is renamed
 * into place.
 */
#include "backup/manifest.h"

#include "common/text.h"
#include "vocabulary/durablefile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace kzw::backup {

namespace {

const QString ManifestName = QStringLiteral("manifest.json");
constexpr int ManifestVersion = 1;
// A record is a few kilobytes; anything much larger was not written here.
constexpr qint64 LargestManifest = 1 << 20;

// A file's name as a record may give it: one of the learner's files' names (letters, digits, '.',
// '-', '_', never first a '.'), in at most a folder below the backup's.
bool plainName(const QString& name) {
    const auto plainCharacter = [](QChar c) {
        return isAsciiLetterOrDigit(c) || c == u'.' || c == u'-' || c == u'_';
    };
    // Names are joined to folders, so none may lead out of them. "books/gk.cfg" passes with two
    // parts; "a/b/c" has too many, ".." starts with a dot, and "", "/x" and "x/" each hold an
    // empty part, which the split keeps.
    const auto parts = QStringView(name).split(u'/');
    return parts.size() <= 2 && std::all_of(parts.cbegin(), parts.cend(), [&](QStringView part) {
               return !part.isEmpty() && part[0] != u'.' &&
                      std::all_of(part.begin(), part.end(), plainCharacter);
           });
}

} // namespace

// These words are stored in the records: changing one makes the backups that carry it unreadable.
QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Daily:
        return QStringLiteral("daily");
    case Kind::Manual:
        return QStringLiteral("manual");
    case Kind::BeforeRestore:
        return QStringLiteral("before-restore");
    }
    return {};
}

std::optional<Kind> kindFromName(const QString& name) {
    // Searches through kindName, so the words stand in one place. A new kind has to join this list
    // too, or its records are rejected.
    for (const Kind kind : {Kind::Daily, Kind::Manual, Kind::BeforeRestore}) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

std::optional<BackupInfo> readManifest(const QString& folder) {
    QFile file(QDir(folder).filePath(ManifestName));
    // The size is checked before the content is read into memory; a file of exactly 1048576 bytes
    // still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestManifest)
        return std::nullopt;
    return manifestFrom(file.readAll(), folder);
}

std::optional<BackupInfo> manifestFrom(const QByteArray& bytes, const QString& folder) {
    // Bytes that are not JSON give an empty object, which fails below for want of a kind.
    const QJsonObject record = QJsonDocument::fromJson(bytes).object();
    const std::optional<Kind> kind = kindFromName(record.value(QLatin1String("kind")).toString());
    BackupInfo backup;
    backup.folder = folder;
    backup.made = QDateTime::fromString(record.value(QLatin1String("made")).toString(), Qt::ISODateWithMs);
    if (record.value(QLatin1String("version")).toInt() != ManifestVersion || !kind || !backup.made.isValid())
        return std::nullopt;
    backup.kind = *kind;
    backup.answers = record.value(QLatin1String("answers")).toInteger();
    backup.ownWords = record.value(QLatin1String("ownWords")).toInteger();
    for (const QJsonValue& value : record.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = value.toObject();
        BackedUpFile f{entry.value(QLatin1String("name")).toString(),
                       entry.value(QLatin1String("store")).toBool(),
                       entry.value(QLatin1String("shipped")).toBool(),
                       entry.value(QLatin1String("size")).toInteger(-1),
                       QByteArray::fromHex(entry.value(QLatin1String("blake2b")).toString().toLatin1()),
                       entry.value(QLatin1String("source")).toString()};
        // A missing size reads as -1 and is refused, while an empty file's 0 is fine. The digest
        // must come to 32 bytes, 64 hex digits in the record. The lookup covers the entries
        // accepted so far, so a name given twice is refused as well.
        if (!plainName(f.name) || f.size < 0 || f.digest.size() != 32 || backup.file(f.name))
            return std::nullopt;
        backup.files.push_back(std::move(f));
    }
    return backup;
}

void writeManifest(const BackupInfo& backup) {
    QJsonArray files;
    for (const BackedUpFile& f : backup.files) {
        files.append(QJsonObject{{QLatin1String("name"), f.name},
                                 {QLatin1String("store"), f.store},
                                 {QLatin1String("shipped"), f.shipped},
                                 {QLatin1String("size"), f.size},
                                 {QLatin1String("blake2b"), QString::fromLatin1(f.digest.toHex())},
                                 {QLatin1String("source"), f.source}});
    }
    // The time keeps its milliseconds, by which listBackups can order two backups of the same
    // second.
    const QJsonObject record{{QLatin1String("version"), ManifestVersion},
                             {QLatin1String("made"), backup.made.toString(Qt::ISODateWithMs)},
                             {QLatin1String("kind"), kindName(backup.kind)},
                             {QLatin1String("answers"), backup.answers},
                             {QLatin1String("ownWords"), backup.ownWords},
                             {QLatin1String("files"), files}};
    writeDurably(QDir(backup.folder).filePath(ManifestName), QJsonDocument(record).toJson());
}

} // namespace kzw::backup
