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

struct Dictionary::Open {
    explicit Open(const QString& path)
        : db(path, sql::Database::Mode::ReadOnly)
        , find(db, bookEntrySelect() + QStringLiteral("where word = ? order by rowid limit 1")) {}

    sql::Database db;
    sql::Statement find;
    // Made at their first use: a store of the word books' format alone has no forms and no ranks.
    std::optional<sql::Statement> lemma;
    std::optional<sql::Statement> rank;
};

Dictionary::Open& Dictionary::open() const {
    if (!m_open)
        m_open = std::make_unique<Open>(m_path);
    return *m_open;
}

std::optional<BookEntry> Dictionary::find(const QString& word) const {
    sql::Statement& find = open().find;
    const auto entryOf = [&](const QString& text) {
        find.reset();
        find.bind(1, text);
        std::optional<BookEntry> entry = nextBookEntry(find);
        find.reset();
        return entry;
    };
    if (std::optional<BookEntry> entry = entryOf(word))
        return entry;
    const QString lower = word.toLower();
    return lower != word ? entryOf(lower) : std::nullopt;
}

std::optional<QString> Dictionary::lemmaOf(const QString& form) const {
    Open& store = open();
    if (!store.lemma)
        store.lemma.emplace(store.db, QStringLiteral("select lemma from forms where form = ? limit 1"));
    sql::Statement& lemma = *store.lemma;
    lemma.reset();
    lemma.bind(1, form);
    const std::optional<QString> found =
        lemma.step() ? std::optional(lemma.value(0).toString()) : std::nullopt;
    lemma.reset();
    return found;
}

std::optional<int> Dictionary::rankOf(const QString& word) const {
    Open& store = open();
    if (!store.rank)
        store.rank.emplace(store.db, QStringLiteral("select rank from ranks where word = ?"));
    sql::Statement& rank = *store.rank;
    rank.reset();
    rank.bind(1, word);
    const std::optional<int> found = rank.step() ? std::optional(int(rank.int64(0))) : std::nullopt;
    rank.reset();
    return found;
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
