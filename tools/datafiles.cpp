#include "tools/datafiles.h"

#include "tools/ecdict.h"
#include "tools/entryrow.h"
#include "tools/wordnet.h"
#include "vocabulary/schema.h"
#include "vocabulary/sqlite.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace kzw::tools {

namespace {

// Runs `fill` on a fresh database at a temporary path, then moves it over `path`.
template <typename Fill>
void writeAtomically(const QString& path, Fill fill) {
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    {
        sql::Database db(temporary, sql::Database::Mode::Create);
        fill(db);
    }
    QFile::remove(path);
    if (!QFile::rename(temporary, path))
        throw std::runtime_error("cannot move " + temporary.toStdString() + " to " + path.toStdString());
}

void fillWords(sql::Database& db, const std::vector<EcdictEntry>& entries) {
    // The file is private until renamed, so the build needs no journal.
    db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
    createWordTable(db);
    db.exec(QStringLiteral("BEGIN"));
    sql::Statement insert(
        db, QStringLiteral("INSERT INTO word (checkbox, color, word, details, webdetails, kind) "
                           "VALUES (0, NULL, ?, ?, ?, ?)"));
    for (const auto& entry : entries) {
        insert.reset();
        insert.bindAll({entry.word, glossOf(entry), webDetailsOf(entry), kindOf(entry.word)});
        insert.step();
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

void sortAlphabetically(std::vector<EcdictEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const EcdictEntry& a, const EcdictEntry& b) {
        const int folded = a.word.compare(b.word, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.word < b.word;
    });
}

void writeVocabulary(const QString& path, const std::vector<EcdictEntry>& entries) {
    writeAtomically(path, [&](sql::Database& db) { fillWords(db, entries); });
}

void writeDictionary(const QString& path, const std::vector<EcdictEntry>& entries,
                     const std::vector<WordForm>& forms, const WordNetIndex& wordnet) {
    writeAtomically(path, [&](sql::Database& db) {
        fillWords(db, entries);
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
        db.exec(QStringLiteral("COMMIT; CREATE INDEX forms_form ON forms(form);"
                               "CREATE INDEX wn_exceptions_form ON wn_exceptions(form);"));
    });
}

void writeSettings(const QString& path, const QString& password, const ProductRecord& record,
                   const QString& pageTemplate) {
    writeAtomically(path, [&](sql::Database& db) {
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
