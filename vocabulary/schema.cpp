/*
 * Sets up the tables of a fresh store by handing each group of CREATE statements to Database::exec
 * as one script, which stops with a StoreError at the first statement that fails.
 */
#include "vocabulary/schema.h"

#include "vocabulary/sqlite.h"

#include <QString>

namespace kzw {

// There is no IF NOT EXISTS, so a second call on the same store throws. No transaction is opened
// here either: unless the caller holds one, a failing index leaves the table behind.
void createWordTable(sql::Database& db) {
    db.exec(QStringLiteral("CREATE TABLE word ("
                           " checkbox BOOLEAN NOT NULL DEFAULT 0,"
                           " color INTEGER,"
                           " word VARCHAR(255),"
                           " details TEXT,"
                           " webdetails MEMO,"
                           " kind VARCHAR(8));"
                           // The letter filter, the level filter and today's round look rows up by these.
                           "CREATE INDEX word_kind ON word(kind);"
                           "CREATE INDEX word_color ON word(color);"
                           "CREATE INDEX word_word ON word(word);"));
}

// Throws if either table already exists.
void createSettingsTables(sql::Database& db) {
    db.exec(QStringLiteral("CREATE TABLE style (css MEMO);"
                           "CREATE TABLE cfg ("
                           " softname VARCHAR(255),"
                           " softshortname VARCHAR(255),"
                           " version VARCHAR(64),"
                           " firstpageurl VARCHAR(1024),"
                           " adurl VARCHAR(1024));"));
}

} // namespace kzw
