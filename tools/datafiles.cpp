/*
 * Builds the program's SQLite files from parsed word data: a vocabulary, a dictionary with its
 * look-up tables, and a keyed settings file. Every writer hands a fill function to one helper,
 * which works on a side file and puts it in place when complete. formReadings() writes nothing: it
 * works out beforehand which headword a form leads to, and its result may be passed to
 * writeDictionary(). Both must see the same entries in the same order, since the first of several
 * equal words wins and rows are numbered by position.
 */
#include "tools/datafiles.h"

#include "dictionary/headword.h"
#include "dictionary/wordnetforms.h"
#include "tools/ecdict.h"
#include "tools/entryrow.h"
#include "tools/wordnet.h"
#include "vocabulary/schema.h"
#include "vocabulary/sqlite.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace kzw::tools {

namespace {

// Runs `fill` on a fresh database at a temporary path, then moves it over `path`.
template <typename Fill>
void writeAtomically(const QString& path, Fill fill) {
    const QString temporary = path + QStringLiteral(".part");
    // A side file left by a run that failed would otherwise be opened again with its old tables.
    QFile::remove(temporary);
    {
        // The scope closes the database before the move. If `fill` throws, the file at `path` has
        // not been touched.
        sql::Database db(temporary, sql::Database::Mode::Create);
        fill(db);
    }
    // QFile::rename() refuses to replace an existing file.
    QFile::remove(path);
    if (!QFile::rename(temporary, path))
        throw std::runtime_error("cannot move " + temporary.toStdString() + " to " + path.toStdString());
}

void fillWords(sql::Database& db, const std::vector<EcdictEntry>& entries) {
    // The file is private until renamed, so the build needs no journal.
    db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
    createWordTable(db);
    // One transaction for all rows spares a commit per row. The journal mode has to be set outside
    // it.
    db.exec(QStringLiteral("BEGIN"));
    sql::Statement insert(
        db, QStringLiteral("INSERT INTO word (checkbox, color, word, details, webdetails, kind) "
                           "VALUES (0, NULL, ?, ?, ?, ?)"));
    // Rows go in in the order of `entries`; writeDictionary() relies on that when it numbers them.
    for (const auto& entry : entries) {
        // A statement that has been stepped must be reset before it takes new values.
        insert.reset();
        insert.bindAll({entry.word, glossOf(entry), webDetailsOf(entry), kindOf(entry.word)});
        insert.step();
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

// Orders by spelling without regard to case, then by exact spelling, so that words differing only
// in case have a fixed order: "Polish" comes before "polish" because 'P' (0x50) is below 'p'
// (0x70).
void sortAlphabetically(std::vector<EcdictEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const EcdictEntry& a, const EcdictEntry& b) {
        const int folded = a.word.compare(b.word, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.word < b.word;
    });
}

void writeVocabulary(const QString& path, const std::vector<EcdictEntry>& entries) {
    writeAtomically(path, [&](sql::Database& db) { fillWords(db, entries); });
}

Readings formReadings(const std::vector<EcdictEntry>& entries, const std::vector<WordForm>& forms,
                      const WordNetIndex& wordnet) {
    // The same answers the store gives the look-up (the first row wins where it has several).
    QSet<QString> words;
    QHash<QString, int> ranks;
    for (const EcdictEntry& entry : entries) {
        words.insert(entry.word);
        // A row without a positive rank does not count as the first: ranks 0 and 7 for one word
        // give 7. The ranks table in writeDictionary() follows the same rule.
        if (const int rank = rankOf(entry); rank > 0 && !ranks.contains(entry.word))
            ranks.insert(entry.word, rank);
    }
    QHash<QString, QString> lemmas;
    for (const WordForm& form : forms) {
        if (!lemmas.contains(form.form))
            lemmas.insert(form.form, form.lemma);
    }
    QHash<QString, QList<std::pair<int, QString>>> exceptions;
    // Unlike ranks and lemmas, exceptions keep every row, as one form can have several parts and
    // bases.
    for (const WordNetIndex::Exception& row : wordnet.exceptions)
        exceptions[row.form].append({row.part, row.base});
    // The entry a word stands for: itself, or else its lower-case spelling. With only "apple"
    // listed, "Apple" gives "apple"; with only "Apple" listed, "apple" gives nothing.
    const auto headwordOf = [&](const QString& word) -> std::optional<QString> {
        if (words.contains(word))
            return word;
        const QString lower = word.toLower();
        return lower != word && words.contains(lower) ? std::optional(lower) : std::nullopt;
    };
    // The lambdas capture the tables above by reference, so neither this nor the morphology below
    // may outlive the call.
    const BaseLookups lookups{headwordOf,
                              [&](const QString& word) {
                                  const auto rank = ranks.constFind(word);
                                  return rank == ranks.cend() ? std::nullopt : std::optional(*rank);
                              },
                              [&](const QString& form) {
                                  const auto lemma = lemmas.constFind(form);
                                  return lemma == lemmas.cend() ? std::nullopt : std::optional(*lemma);
                              }};
    struct IndexMorphology final : Morphology {
        const WordNetIndex& wordnet;
        const QHash<QString, QList<std::pair<int, QString>>>& exceptions;
        IndexMorphology(const WordNetIndex& index,
                        const QHash<QString, QList<std::pair<int, QString>>>& listed)
            : wordnet(index)
            , exceptions(listed) {}
        QStringList baseForms(const QString& word) override {
            return wordNetBaseForms(
                word, [this](const QString& lemma) { return wordnet.lemmas.value(lemma); },
                [this](const QString& form) { return exceptions.value(form); });
        }
    } morphology(wordnet, exceptions);

    QStringList candidates;
    for (const WordForm& form : forms)
        candidates << form.form.toLower();
    for (const WordNetIndex::Exception& row : wordnet.exceptions)
        candidates << row.form;
    // Adds the inflections generated from each lemma, except for lemmas of several words (joined
    // by an underscore) and those without an entry to lead to.
    for (auto lemma = wordnet.lemmas.cbegin(); lemma != wordnet.lemmas.cend(); ++lemma) {
        if (!lemma.key().contains(u'_') && headwordOf(lemma.key()))
            candidates << wordNetInflections(lemma.key(), lemma.value());
    }
    // The form is the primary key of the readings table, so each may occur only once. Sorting also
    // frees the result from hash order.
    candidates.sort();
    candidates.removeDuplicates();
    Readings readings;
    for (const QString& form : std::as_const(candidates)) {
        if (headwordOf(form))
            continue; // an entry of its own: the look-up finds it as it stands
        if (const QString headword = baseHeadword(form, morphology, lookups); !headword.isEmpty())
            readings.forms.push_back({form, headword});
    }
    // Every entry as it is spelt, since the dataset's forms keep their capitals ("CUMMINS").
    QStringList spellings(words.cbegin(), words.cend());
    // A QSet's order can differ from run to run; sorting keeps the output the same.
    spellings.sort();
    for (const QString& word : std::as_const(spellings)) {
        const QString headword = baseHeadword(word, morphology, lookups);
        // A headword that differs only in case is no reading: "polish" found for "Polish" is
        // dropped.
        if (!headword.isEmpty() && headword.compare(word, Qt::CaseInsensitive) != 0)
            readings.entries.push_back({word, headword});
    }
    return readings;
}

void writeDictionary(const QString& path, const std::vector<EcdictEntry>& entries,
                     const std::vector<WordForm>& forms, const WordNetIndex& wordnet,
                     const std::optional<Readings>& readings) {
    writeAtomically(path, [&](sql::Database& db) {
        fillWords(db, entries);
        // fillWords() has committed its own transaction, so a second one is opened here for the
        // look-up tables.
        db.exec(
            QStringLiteral("CREATE TABLE forms (form TEXT NOT NULL, lemma TEXT NOT NULL);"
                           "CREATE TABLE ranks (word TEXT PRIMARY KEY, rank INTEGER NOT NULL) WITHOUT ROWID;"
                           "BEGIN"));
        sql::Statement form(db, QStringLiteral("INSERT INTO forms (form, lemma) VALUES (?, ?)"));
        for (const WordForm& pair : forms) {
            form.reset();
            form.bindAll({pair.form, pair.lemma});
            form.step();
        }
        sql::Statement rank(db, QStringLiteral("INSERT OR IGNORE INTO ranks (word, rank) VALUES (?, ?)"));
        for (const EcdictEntry& entry : entries) {
            if (const int value = rankOf(entry); value > 0) {
                rank.reset();
                rank.bindAll({entry.word, value});
                rank.step();
            }
        }
        db.exec(QStringLiteral(
            "CREATE TABLE wn_lemmas (lemma TEXT PRIMARY KEY, parts INTEGER NOT NULL) WITHOUT ROWID;"
            "CREATE TABLE wn_exceptions (form TEXT NOT NULL, part INTEGER NOT NULL, base TEXT NOT NULL);"));
        sql::Statement lemma(db, QStringLiteral("INSERT INTO wn_lemmas (lemma, parts) VALUES (?, ?)"));
        for (auto it = wordnet.lemmas.cbegin(); it != wordnet.lemmas.cend(); ++it) {
            lemma.reset();
            lemma.bindAll({it.key(), it.value()});
            lemma.step();
        }
        sql::Statement exception(
            db, QStringLiteral("INSERT INTO wn_exceptions (form, part, base) VALUES (?, ?, ?)"));
        for (const WordNetIndex::Exception& row : wordnet.exceptions) {
            exception.reset();
            exception.bindAll({row.form, row.part, row.base});
            exception.step();
        }
        // Each reading names the first row of its headword, the row the look-up would find.
        QHash<QString, qint64> rows;
        // A row number is the position plus one, as the word table was filled from empty in this
        // order: for "a", "bank", "bank" the word "bank" gets 2.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!rows.contains(entries[i].word))
                rows.insert(entries[i].word, qint64(i) + 1);
        }
        const auto writeReadings = [&](const QString& table, const std::vector<WordForm>& readingRows) {
            db.exec(QStringLiteral(
                        "CREATE TABLE %1 (form TEXT PRIMARY KEY, entry INTEGER NOT NULL) WITHOUT ROWID")
                        .arg(table));
            sql::Statement reading(db,
                                   QStringLiteral("INSERT INTO %1 (form, entry) VALUES (?, ?)").arg(table));
            for (const WordForm& row : readingRows) {
                reading.reset();
                // value() gives 0, which is no row here, for a headword missing from `entries`, so
                // the readings must come from these same entries.
                reading.bindAll({row.form, rows.value(row.lemma)});
                reading.step();
            }
        };
        // The readings table is made even without readings, and is then empty; entry_readings
        // exists only when they were given.
        writeReadings(QStringLiteral("readings"), readings ? readings->forms : std::vector<WordForm>{});
        if (readings)
            writeReadings(QStringLiteral("entry_readings"), readings->entries);
        // The indexes are built once, after the rows are in, instead of being updated on every
        // insert.
        db.exec(QStringLiteral("COMMIT; CREATE INDEX forms_form ON forms(form);"
                               "CREATE INDEX wn_exceptions_form ON wn_exceptions(form);"));
    });
}

void writeSettings(const QString& path, const QString& password, const ProductRecord& record,
                   const QString& pageTemplate) {
    writeAtomically(path, [&](sql::Database& db) {
        // The key has to be set before the first table is made, so that the file is written under
        // it.
        db.setKey(password);
        createSettingsTables(db);
        sql::Statement style(db, QStringLiteral("INSERT INTO style (css) VALUES (?)"));
        style.bind(1, pageTemplate);
        style.step();
        sql::Statement cfg(db, QStringLiteral("INSERT INTO cfg (softname, softshortname, version, firstpageurl, adurl) "
                                              "VALUES (?, ?, ?, ?, ?)"));
        cfg.bindAll({record.softName, record.softShortName, record.version, record.firstPageUrl, record.adUrl});
        cfg.step();
    });
}

} // namespace kzw::tools
