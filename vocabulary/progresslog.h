#pragma once

#include "vocabulary/levelchange.h"
#include "vocabulary/syncevent.h"
#include "vocabulary/wordschedule.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kzw {

namespace sql {
class Database;
class Statement;
} // namespace sql

// The learner's level history: one row per level change (a review answer or a menu command) with its
// time, the word, the level before and after, its source and grade, in a small SQLite file of its
// own, beside the schedule those answers give (see replaySchedule). The file, its tables and its
// folder are made with the first change; reading never changes the file, and a history that was
// never written (no file, or one of zero bytes) reads as empty. A file at the path that holds
// anything else (other tables, or ours in a form this program never wrote) is refused with a
// StoreError that names it, and left as it is.
//
// The file is opened once, at the first read (read-only) and again at the first write (for
// writing, kept from then on); a history from an earlier version is brought to the current form
// once, with the first write.
class ProgressLog final {
public:
    explicit ProgressLog(QString path);
    ~ProgressLog();
    ProgressLog(const ProgressLog&) = delete;
    ProgressLog& operator=(const ProgressLog&) = delete;

    // "kzw/progress.db" under the user's XDG data folder ($XDG_DATA_HOME, ~/.local/share).
    static QString defaultPath();
    const QString& path() const { return m_path; }

    // What one append wrote, so that it can be taken back.
    struct Appended {
        qint64 seq = 0; // the change's sequence number (see installId)
        QString word;
        bool scheduled = false;                      // the word's schedule moved (a review answer)
        std::optional<ScheduledWord> scheduleBefore; // what it was; none: the word had no schedule
        ScheduledWord scheduleAfter;                 // what it is now, when it moved
    };
    // Appends one change and, for a review answer, moves the word's schedule, both in one transaction:
    // on disk together when this returns, or neither. Throws StoreError on failure.
    Appended append(const LevelChange& change);
    // The same for several changes, in order, in one transaction.
    void append(const std::vector<LevelChange>& changes);
    // Takes back what an append wrote: its line goes and the word's schedule is as it was, in one
    // transaction. Throws StoreError on failure.
    void takeBack(const Appended& appended);
    // The last change recorded, when there is one.
    std::optional<LevelChange> lastChange() const;
    // The number of the history's last line (0 when it has none). Lines are numbered in the order
    // written.
    qint64 lastLine() const;
    // The level after the word's latest change, and its schedule; none of either when the history
    // holds nothing of it.
    std::optional<QVariant> latestLevelOf(const QString& word) const;
    std::optional<ScheduledWord> scheduleOf(const QString& word) const;
    // Each word's level after its latest change among the lines after line `after`.
    QHash<QString, QVariant> latestLevels(qint64 after = 0) const;
    // The words answered "不认识" in a review at `since` or later, or at least `failures` times in all.
    QSet<QString> missedWords(const QDateTime& since, int failures) const;
    // Every change in the order made, times in local time. Throws StoreError when the file exists
    // but cannot be read.
    std::vector<LevelChange> history() const;
    // Every answered word's schedule. A history from before the schedule is replayed in memory (the
    // next append stores it). Throws StoreError when the file exists but cannot be used.
    Schedule schedule() const;

    // What is shared with the learner's other computers (see the sync folder): every change above and
    // every change to the own book is an event with an id unique across computers, this computer's
    // install id and its own sequence number. A history from before ids gets them with its first
    // write, in the order written, so it is sent like any other.

    // This computer's install id, made with the history.
    QString installId();
    // Gives the history a new install id, as for a history put back from a backup: its events so far
    // keep the id they were made under, so the events the old id sent after the backup come back
    // from the server like another computer's, and new ones never reuse the old id's numbers.
    void takeNewInstallId();
    // Records the memory model's parameters fitted to the learner's answers at `at`, an event like an
    // answer, and replays every word's schedule with them, in one transaction. The latest parameters
    // in replay order, this computer's or another's, are the schedule's. Throws StoreError.
    void recordParameters(const fsrs::Weights& w, const QDateTime& at);
    // The parameters the schedule uses: the latest recorded, or the defaults.
    fsrs::Weights memoryParameters() const;
    // Records that the learner put `words` into their own book (`added`) or took them out, in one
    // transaction, before the book is written: until clearCatchUp() says the book has them, they
    // stay pending (pendingCatchUp), so a write cut off between the two is finished at the next open.
    void recordOwnBook(const QStringList& words, bool added, const QDateTime& at);
    // Whether the own book's words from before its changes were recorded have been, and records them
    // (as added at `at`) once.
    bool ownBookSeeded();
    void seedOwnBook(const QStringList& words, const QDateTime& at);
    // This computer's events not yet on the server, in order, at most `limit` of them.
    std::vector<SyncEvent> unsentEvents(int limit);
    // Remembers that this computer's events up to `seq` are on the server.
    void markSent(qint64 seq);
    // The segment files of `origin` already merged (or found unusable, so never read again).
    QSet<QString> knownFiles(const QString& origin);

    // One segment file of another computer.
    struct SegmentFile {
        QString origin;
        QString name;
    };
    // Takes other computers' events into the history, in one transaction with the files they came
    // from: those already held (by id) and this computer's own are left out. The lines from the
    // earliest new one on are rewritten in replay order (time, install id, sequence), the levels of
    // the words they touch replayed through them as one computer would have moved them, and the
    // schedules of those words replayed. What the stores must catch up with is kept for
    // pendingCatchUp(). Returns how many events were new. Throws StoreError: then nothing changed.
    int merge(const std::vector<SyncEvent>& events, const std::vector<SegmentFile>& files);

    // What merges left the learner's stores to catch up with: the books' levels from the line after
    // `fromLine` on, and the own book's words that must be in it (true) or out of it (false).
    struct CatchUp {
        std::optional<qint64> fromLine;
        QHash<QString, bool> ownBook;
        bool isEmpty() const { return !fromLine && ownBook.isEmpty(); }
    };
    CatchUp pendingCatchUp() const;
    // Forgets what `caughtUp` held, once the stores have it (a merge since then stays pending).
    void clearCatchUp(const CatchUp& caughtUp);

private:
    // The connection for a write, the file made when missing and brought to the current form once;
    // a file that is not a history is refused untouched.
    sql::Database& writer();
    // The connection for reading, or null when there is no file or it holds no table yet; a file
    // that is not a history is refused.
    sql::Database* reader() const;
    // Runs `read` over the history's connection when the file holds one; a failure is thrown with
    // `failure` (what could not be done) and the file.
    void readWith(const QString& failure, const std::function<void(sql::Database&)>& read) const;

    QString m_path;
    mutable std::unique_ptr<sql::Database> m_db;
    mutable bool m_writable = false; // m_db may write
    bool m_current = false;          // the file has the current form (tables, columns, schedule)
};

} // namespace kzw
