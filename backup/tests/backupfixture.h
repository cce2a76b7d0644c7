#pragma once

// A learner's folders for the backup tests: the program's (words, settings and one more book,
// marked as a package so the learner gets copies) and the learner's own, with a session over them.

#include "backup/backupwriter.h"
#include "backup/learnerfiles.h"
#include "testsupport/fixtures.h"
#include "vocabulary/levelchange.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/vocabularysession.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace kzw::test {

class Learner {
public:
    // Fresh: the program's folder is written; Existing: its folders are there from an earlier one.
    enum Setup { Fresh, Existing };

    explicit Learner(const QString& root, Setup setup = Fresh)
        : program(QDir(root).filePath(QStringLiteral("program")))
        , data(QDir(root).filePath(QStringLiteral("data")))
        , history(QDir(data).filePath(QStringLiteral("progress.db"))) {
        if (setup == Existing)
            return;
        QDir().mkpath(QDir(program).filePath(QStringLiteral("books")));
        QDir().mkpath(data);
        writeStores(program, {word(QStringLiteral("abandon")), word(QStringLiteral("ability")),
                              word(QStringLiteral("absent"))});
        writeWordFile(QDir(program).filePath(QStringLiteral("books/gk.cfg")),
                      {word(QStringLiteral("able")), word(QStringLiteral("about"))});
        QFile mark(QDir(program).filePath(QStringLiteral("packaged")));
        mark.open(QIODevice::WriteOnly);
    }

    // Opens the session over the folders.
    VocabularySession& open() {
        session = std::make_unique<VocabularySession>(program, QString::fromLatin1(TestPassword));
        session->shelf().setLearnerDataFolder(data);
        session->setHistoryPath(history);
        session->open();
        session->list().adoptDesignStatement();
        return *session;
    }
    void close() { session.reset(); }
    // Closes the session after opening it once more: an open brings the books' marks up to the
    // history, so a state read after this is what a backup made while the session is open sees.
    void settle() {
        close();
        open();
        close();
    }

    void answer(qint64 row, int minute) {
        session->levels().answer(row, Answer::Known, QDateTime(QDate(2026, 12, 1), QTime(9, minute)));
    }

    std::vector<backup::LearnerFile> files() const { return backup::learnerFiles(session->shelf(), history); }

    backup::BackupInfo backUp(backup::Kind kind, const QDateTime& at, const QString& keep = {}) {
        return backup::writeBackup(folder(), backup::BackupSources(files(), {session->shelf().store()}), kind,
                                   at, keep);
    }
    QString folder() const { return QDir(data).filePath(QStringLiteral("backups")); }
    QString dataFile(const QString& name) const { return QDir(data).filePath(name); }

    QString program;
    QString data;
    QString history;
    std::unique_ptr<VocabularySession> session;
};

// What each of the learner's files holds, to compare states with: a store as its rows, table by
// table (the history without its install id, which a restore renews), a plain file as its bytes.
inline QMap<QString, QString> stateOf(const std::vector<backup::LearnerFile>& files) {
    QMap<QString, QString> state;
    for (const backup::LearnerFile& file : files) {
        QString& content = state[file.name];
        if (!QFileInfo::exists(file.path)) {
            content = QStringLiteral("<absent>");
            continue;
        }
        if (!file.store) {
            QFile f(file.path);
            f.open(QIODevice::ReadOnly);
            content = QString::fromUtf8(f.readAll());
            continue;
        }
        sql::Database db(file.path, sql::Database::Mode::ReadOnly);
        sql::Statement tables(
            db, QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        while (tables.step()) {
            const QString table = tables.value(0).toString();
            QStringList rows;
            sql::Statement all(db, QStringLiteral("select * from ") + sql::quoteIdentifier(table));
            while (all.step()) {
                QStringList values;
                for (int c = 0; c < all.columnCount(); ++c)
                    values.append(all.value(c).toString());
                if (!(table == QLatin1String("sync_state") && values.value(0) == QLatin1String("install_id")))
                    rows.append(values.join(QLatin1Char('|')));
            }
            rows.sort();
            content += table + QStringLiteral(":\n") + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
    }
    return state;
}

inline QString installIdOf(const QString& history) {
    sql::Database db(history, sql::Database::Mode::ReadOnly);
    sql::Statement id(db, QStringLiteral("select value from sync_state where key = 'install_id'"));
    return id.step() ? id.value(0).toString() : QString();
}

} // namespace kzw::test
