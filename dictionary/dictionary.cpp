#include "dictionary/dictionary.h"

#include "vocabulary/sqlite.h"

#include <QDir>

namespace kzw {

Dictionary::Dictionary(QString path)
    : m_path(std::move(path)) {}

Dictionary::~Dictionary() = default;

QString Dictionary::pathIn(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("dict.cfg"));
}

sql::Database& Dictionary::store() const {
    if (!m_db)
        m_db = std::make_unique<sql::Database>(m_path, sql::Database::Mode::ReadOnly);
    return *m_db;
}

std::optional<BookEntry> Dictionary::find(const QString& word) const {
    if (std::optional<BookEntry> entry = findBookEntry(store(), word))
        return entry;
    const QString lower = word.toLower();
    return lower != word ? findBookEntry(store(), lower) : std::nullopt;
}

std::optional<QString> Dictionary::lemmaOf(const QString& form) const {
    sql::Statement read(store(), QStringLiteral("select lemma from forms where form = ? limit 1"));
    read.bind(1, form);
    return read.step() ? std::optional(read.value(0).toString()) : std::nullopt;
}

std::optional<int> Dictionary::rankOf(const QString& word) const {
    sql::Statement read(store(), QStringLiteral("select rank from ranks where word = ?"));
    read.bind(1, word);
    return read.step() ? std::optional(int(read.int64(0))) : std::nullopt;
}

ImportLookup lookUpAll(const Dictionary& dictionary, const QStringList& words) {
    ImportLookup lookup;
    for (const QString& word : words) {
        if (std::optional<BookEntry> entry = dictionary.find(word)) {
            entry->color = QVariant();
            lookup.found.push_back(std::move(*entry));
        } else {
            lookup.notFound << word;
        }
    }
    return lookup;
}

} // namespace kzw
