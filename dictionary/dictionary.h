#pragma once

#include "vocabulary/bookentries.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace kzw {

namespace sql {
class Database;
class Statement;
} // namespace sql

// The dictionary store (dict.cfg beside the program): every entry a learner may meet, in the word
// books' row format, read-only. Opened at the first look-up.
class Dictionary final {
public:
    explicit Dictionary(QString path);
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // "dict.cfg" in the program folder.
    static QString pathIn(const QString& programFolder);
    // The store's file: another thread opens its own Dictionary over it.
    const QString& path() const { return m_path; }
    // The entry of `word`, or of its lower-case form; none when neither is there. Throws StoreError
    // when the store cannot be read.
    std::optional<BookEntry> find(const QString& word) const;
    // The entry the data builder found as the base of the lower-case form `form` ("went" → "go"), or
    // none (a form it did not know, or a store without readings).
    std::optional<BookEntry> findReading(const QString& form) const;
    // A word's entry as the look-up finds it.
    struct WordMatch {
        BookEntry entry;       // the word's own, its lower case's, or the one its reading leads to
        bool ownEntry = false; // the word's own or its lower case's
        // For an own entry, the entry the data builder found it is also a form of ("better" →
        // "good"); none when it is a form of no other, or when the store does not say.
        std::optional<BookEntry> alsoFormOf;
    };
    // find(word), and failing that findReading(word in lower case), with the entry an own entry is
    // also a form of, in one select.
    std::optional<WordMatch> findWordOrReading(const QString& word) const;
    // Whether the store names the entries that are also a form of another (older stores do not).
    bool knowsFormsOfEntries() const;
    // The word the dataset names `form` a form of ("went" → "go"), or none.
    std::optional<QString> lemmaOf(const QString& form) const;
    // The word's rank in the corpora, the lower the more frequent; none when it has no rank.
    std::optional<int> rankOf(const QString& word) const;
    // The parts of speech WordNet lists `lemma` under (WordNet's spelling, "_" for blanks), as bits
    // (WordNetPart: noun 1, verb 2, adjective 4, adverb 8); 0 when it lists it under none.
    int wordNetParts(const QString& lemma) const;
    // The bases WordNet's exception lists give the irregular form `form`, each with its part of
    // speech (a WordNetPart bit), in the lists' order.
    QList<std::pair<int, QString>> wordNetExceptions(const QString& form) const;

private:
    // The store and its statements, prepared once at the first look-up.
    struct Open;
    Open& open() const;
    // The first column of the row `sql` selects for `key`, through the statement the member
    // `statement` of Open holds (made at its first use); none without a row.
    // Whether the store holds the data builder's readings (a store of the books' format does not).
    bool hasReadings() const;
    bool hasTable(const QString& name) const;
    // The first entry `select` finds for `keys`.
    std::optional<BookEntry> entryOf(sql::Statement& select, const QVariantList& keys) const;
    template <typename Visit>
    void rowsOf(std::optional<sql::Statement> Open::*statement, const char* sql, const QVariantList& keys,
                const Visit& visit) const;
    std::optional<QVariant> valueOf(std::optional<sql::Statement> Open::*statement, const char* sql,
                                    const QString& key) const;

    QString m_path;
    mutable std::unique_ptr<Open> m_open;
};

// What an import would add: the entries found, in order, and the words not found.
struct ImportLookup {
    std::vector<BookEntry> found;
    QStringList notFound;
};

// Looks every word up; levels are left empty (the book takes each word's own). `done` (when given)
// counts the words looked up; a raised `stop` ends the look-up early, with what it found so far.
ImportLookup lookUpAll(const Dictionary& dictionary, const QStringList& words,
                       std::atomic<qsizetype>* done = nullptr, const std::atomic<bool>* stop = nullptr);

} // namespace kzw
