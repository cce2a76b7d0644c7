/*
 * Changes a word's level in the open book and reads levels back. setLevel and answer look the word
 * up by row id, work out the level it moves to and hand the change to write, which appends the
 * history line, updates the colour column and then tells the word list. The history and the book
 * are written separately, so a failed update has to take its line back to keep the two in step.
 */
#include "vocabulary/levelwriter.h"

#include "vocabulary/bookentries.h"
#include "vocabulary/bookshelf.h"
#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordlist.h"

namespace kzw {

void LevelCounts::add(int number, int delta) {
    if (number == 1)
        one += delta;
    else if (number == 2)
        two += delta;
    else if (number == 3)
        three += delta;
}

LevelWriter::LevelWriter(BookShelf& shelf, WordList& list)
    : m_shelf(shelf)
    , m_list(list) {}

std::pair<QString, QVariant> LevelWriter::wordAndLevel(qint64 rowId) const {
    if (!m_shelf.store())
        throw StoreError(noOpenListMessage());
    sql::Statement read(*m_shelf.store(), QStringLiteral("select word, color from word where rowid = ?"));
    read.bind(1, rowId);
    // A row whose word is null counts as missing too.
    if (!read.step() || read.isNull(0))
        throw StoreError(QStringLiteral("词汇中已经没有这个单词"));
    return {read.value(0).toString(), sql::nullableInt(read, 1)};
}

LevelWrite LevelWriter::setLevel(qint64 rowId, const QVariant& level, const QDateTime& at) {
    const auto [word, before] = wordAndLevel(rowId);
    // Choosing the level the word already has ends here, without a history line; answer has no
    // such check because its line carries the schedule too.
    if (sameLevel(before, level))
        return {{at, word, before, before, Answer::Known, LevelSource::Menu}, {}, false, {}};
    return write(rowId, {at, word, before, level, Answer::Known, LevelSource::Menu});
}

LevelWrite LevelWriter::answer(qint64 rowId, Answer grade, const QDateTime& at) {
    const auto [word, before] = wordAndLevel(rowId);
    return write(rowId, {at, word, before, levelAfterAnswer(before, grade), grade, LevelSource::Review});
}

LevelWrite LevelWriter::write(qint64 rowId, LevelChange change) {
    LevelWrite written{change, {}, false, {}};
    // The line first: a kill before the level leaves a line that says what the level should be,
    // which the next start finishes (see BookShelf::open).
    std::optional<ProgressLog::Appended> line;
    if (m_history) {
        try {
            line = m_history->append(change);
            if (line->scheduled) {
                written.schedule = line->scheduleAfter;
                written.firstAnswer = !line->scheduleBefore;
            }
        } catch (const StoreError& error) {
            // The level is still written below; `line` stays empty, so a failed update then has
            // nothing to take back.
            written.recordFailure = error.message();
        }
    }
    if (m_betweenWrites)
        m_betweenWrites();
    // An answer can leave the level alone: Hard on 7829503 gives 7829503 again, so the line is
    // kept and the row is not touched.
    if (sameLevel(change.before, change.after))
        return written;
    try {
        sql::Statement update(*m_shelf.store(), QStringLiteral("update word set color = ? where rowid = ?"));
        update.bindAll({change.after, rowId});
        update.step();
    } catch (const StoreError& error) {
        if (line) {
            try {
                m_history->takeBack(*line);
            } catch (const StoreError&) {
                // The line stays; the next start finishes the change it describes.
            }
        }
        throw fileFailure(QStringLiteral("无法保存单词的级别"), m_shelf.path(), error);
    }
    m_list.rowWritten(rowId);
    return written;
}

WordMemory LevelWriter::memoryOf(const QString& word) const {
    WordMemory memory;
    if (sql::Database* store = m_shelf.store()) {
        // An entry in the open book decides even when its level is null; the history is asked only
        // for a word that book lacks.
        if (const std::optional<BookEntry> entry = findBookEntry(*store, word)) {
            memory.level = entry->color;
        } else if (m_history) {
            memory.level = m_history->latestLevelOf(word).value_or(QVariant());
        }
    }
    if (m_history)
        memory.schedule = m_history->scheduleOf(word);
    return memory;
}

LevelCounts LevelWriter::levelCounts() const {
    LevelCounts counts;
    if (!m_shelf.store())
        return counts;
    sql::Statement rows(*m_shelf.store(), QStringLiteral("select color, count(*) from word where color in (?, ?, ?) "
                                                         "group by color"));
    // Words with no level or another colour are filtered out here; a row with colour 7829503 and
    // count 12 adds 12 to `two`.
    rows.bindAll({level::One, level::Two, level::Three});
    while (rows.step())
        counts.add(levelNumber(rows.int64(0)), int(rows.int64(1)));
    return counts;
}

} // namespace kzw
