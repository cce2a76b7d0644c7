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

std::optional<BookEntry> Dictionary::find(const QString& word) const {
    if (!m_db)
        m_db = std::make_unique<sql::Database>(m_path, sql::Database::Mode::ReadOnly);
    if (std::optional<BookEntry> entry = findBookEntry(*m_db, word))
        return entry;
    const QString lower = word.toLower();
    return lower != word ? findBookEntry(*m_db, lower) : std::nullopt;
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
