#include "vocabulary/vocabularysession.h"

#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/storelocation.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QDir>
#include <QFileInfo>

namespace kzw {

namespace {

const QString WordColumn = QStringLiteral("word");
const QString DetailsColumn = QStringLiteral("details");
const QString WebDetailsColumn = QStringLiteral("webdetails");
const QString ColorColumn = QStringLiteral("color");
const QString LevelWriteFailure = QStringLiteral("无法保存单词的级别");

// Today's round looks words up by their text; stores made before it have no index for that. The
// index is added once where the store can be written (a read-only store is searched without it).
void indexWords(sql::Database& words) {
    try {
        words.exec(QStringLiteral("create index if not exists word_word on word(word)"));
    } catch (const StoreError&) {
    }
}

} // namespace

QString noOpenListMessage() {
    return QStringLiteral("没有打开的词汇列表");
}

VocabularySession::VocabularySession(QString programFolder, QString settingsPassword)
    : m_folder(std::move(programFolder))
    , m_password(std::move(settingsPassword))
    , m_query(std::make_unique<WordQuery>())
    , m_css(QStringLiteral("select css from style"))
    , m_cfg(QStringLiteral("select * from cfg")) {
    m_query->setObjectName(QStringLiteral("qrytemp"));
    m_query->setStatement(QString::fromUtf16(DesignWordStatement));
}

VocabularySession::~VocabularySession() = default;

QString VocabularySession::dataFolder() const {
    return m_dataFolder.isEmpty() ? learnerDataFolder() : m_dataFolder;
}

QString VocabularySession::ownBookPath() const {
    const QString folder = m_history ? bookMarksFolder() : dataFolder();
    return QDir(folder).filePath(ownBook().file);
}

QString VocabularySession::bookMarksFolder() const {
    return QFileInfo(m_history->path()).absolutePath();
}

std::unique_ptr<sql::Database> VocabularySession::openBook(const Book& book, QString& path) const {
    if (book.own) {
        path = ownBookPath();
        return openOwnBook(path);
    }
    path = learnerStore(m_folder, book.file, dataFolder());
    std::unique_ptr<sql::Database> store = openStore(path);
    indexWords(*store);
    return store;
}

QString VocabularySession::bookName() const {
    return m_book == defaultBook() ? m_settings.softShortName : m_book.shortName;
}

void VocabularySession::switchBook(const Book& book) {
    if (m_words && book == m_book)
        return;
    QString path;
    std::unique_ptr<sql::Database> store = openBook(book, path);
    // The lines written so far are the open book's own: its levels are up to them.
    markBookSeen();
    bringLevelsUp(*store, book);
    m_query->close();
    m_wordLookup.reset();
    m_query->setDatabase(store.get());
    m_words = std::move(store);
    m_book = book;
    m_vocabularyPath = path;
    m_query->setStatement(m_base.text, m_base.parameters);
    m_query->open();
    if (m_history)
        BookMarks(bookMarksFolder()).setChosen(book.id);
}

void VocabularySession::bringLevelsUp(sql::Database& store, const Book& book) {
    if (!m_history)
        return;
    try {
        BookMarks marks(bookMarksFolder());
        const qint64 last = m_history->lastLine();
        const std::optional<qint64> seen = marks.seenLine(book.id);
        if (!seen && book == defaultBook()) {
            // The vocabulary of a version before books, or one never left since: its levels and the
            // history agree but for a change cut off by the end of the last run. It gets its mark
            // when the learner first opens another book.
            finishCutOffChange(store);
            return;
        }
        if (!seen || *seen < last) {
            QHash<QString, QVariant> levels = m_history->latestLevels(seen.value_or(0));
            if (!seen) {
                // A book opened for the first time also takes the levels set before the history.
                const QHash<QString, QVariant> older = olderLevels();
                for (auto it = older.cbegin(); it != older.cend(); ++it) {
                    if (!levels.contains(it.key())) // a line of the history is later
                        levels.insert(it.key(), it.value());
                }
            }
            applyLevels(store, levels);
        }
        marks.setSeenLine(book.id, last);
    } catch (const StoreError&) {
        // An unreadable history is said where it is read, and a store that cannot be written at the
        // learner's first level command.
    }
}

void VocabularySession::markBookSeen() {
    if (!m_history || !m_words)
        return;
    try {
        BookMarks(bookMarksFolder()).setSeenLine(m_book.id, m_history->lastLine());
    } catch (const StoreError&) {
        // An unreadable history is said where it is read.
    }
}

QHash<QString, QVariant> VocabularySession::olderLevels() const {
    QHash<QString, QVariant> levels;
    const auto read = [&](sql::Database& store) {
        sql::Statement rows(store, QStringLiteral("select word, color from word where color is not null"));
        while (rows.step())
            levels.insert(rows.value(0).toString(), rows.value(1));
    };
    if (m_words && m_book == defaultBook()) {
        read(*m_words);
    } else if (const QString path = existingLearnerStore(m_folder, defaultBook().file, dataFolder());
               QFileInfo::exists(path)) {
        sql::Database store(path, sql::Database::Mode::ReadOnly);
        read(store);
    }
    return levels;
}

std::vector<BookSummary> VocabularySession::bookSummaries() const {
    QHash<QString, QVariant> levels;
    Schedule schedule;
    if (m_history) {
        levels = m_history->latestLevels();
        schedule = m_history->schedule();
    }
    const QHash<QString, QVariant> older = olderLevels();
    std::vector<BookSummary> summaries;
    for (const Book& book : books()) {
        BookSummary summary{book};
        const auto count = [&](sql::Database& store) {
            summary.available = true;
            sql::Statement rows(store, QStringLiteral("select word, color from word"));
            while (rows.step()) {
                const QString word = rows.value(0).toString();
                ++summary.words;
                summary.answered += schedule.contains(word) ? 1 : 0;
                const auto latest = levels.constFind(word);
                const QVariant level = latest != levels.cend() ? *latest
                                       : !rows.isNull(1)       ? rows.value(1)
                                                               : older.value(word);
                summary.onLevel += levelNumber(level) > 0 ? 1 : 0;
            }
        };
        const QString path =
            book.own ? ownBookPath() : existingLearnerStore(m_folder, book.file, dataFolder());
        if (m_words && book == m_book) {
            count(*m_words);
        } else if (QFileInfo::exists(path)) {
            sql::Database store(path, sql::Database::Mode::ReadOnly);
            count(store);
        } else {
            summary.available = book.own; // one's own book is made at its first word
        }
        summaries.push_back(summary);
    }
    return summaries;
}

sql::Database& VocabularySession::ownBookStore(std::unique_ptr<sql::Database>& opened) const {
    if (m_book.own && m_words)
        return *m_words;
    opened = openOwnBook(ownBookPath());
    return *opened;
}

void VocabularySession::reopenList() {
    m_query->close();
    m_wordLookup.reset();
    m_query->open();
}

WordMemory VocabularySession::memoryOf(const QString& word) const {
    WordMemory memory;
    if (m_words) {
        if (const std::optional<BookEntry> entry = findBookEntry(*m_words, word)) {
            memory.level = entry->color;
        } else if (m_history) {
            memory.level = m_history->latestLevelOf(word).value_or(QVariant());
        }
    }
    if (m_history)
        memory.schedule = m_history->scheduleOf(word);
    return memory;
}

bool VocabularySession::ownBookHolds(const QString& word) const {
    if (m_book.own && m_words)
        return holdsWord(*m_words, word);
    const QString path = ownBookPath();
    if (!QFileInfo::exists(path))
        return false;
    sql::Database store(path, sql::Database::Mode::ReadOnly);
    return holdsWord(store, word);
}

bool VocabularySession::addToOwnBook(qint64 rowId) {
    if (!m_words)
        throw StoreError(noOpenListMessage());
    const std::optional<BookEntry> row = readBookEntry(*m_words, rowId);
    if (!row)
        throw StoreError(QStringLiteral("词汇中已经没有这个单词"));
    return addToOwnBook({*row}) == 1;
}

int VocabularySession::addToOwnBook(const std::vector<BookEntry>& rows,
                                    const std::function<void()>& afterRow) {
    // Each word comes with its own level: the open book's, which is up to the history, and for a
    // word the open book lacks the history's latest (read only when such a word comes).
    std::vector<BookEntry> withLevels = rows;
    std::optional<QHash<QString, QVariant>> latest;
    for (BookEntry& row : withLevels) {
        if (!row.color.isNull())
            continue;
        if (const std::optional<BookEntry> open =
                m_words ? findBookEntry(*m_words, row.word) : std::nullopt) {
            row.color = open->color;
            continue;
        }
        if (!latest)
            latest = m_history ? m_history->latestLevels() : QHash<QString, QVariant>();
        row.color = latest->value(row.word);
    }
    std::unique_ptr<sql::Database> opened;
    sql::Database& own = ownBookStore(opened);
    // The history first, then the book (see recordOwnBook): only the words the book lacks.
    const std::vector<BookEntry> missing = entriesNotHeld(own, std::move(withLevels));
    if (missing.empty())
        return 0;
    QStringList words;
    for (const BookEntry& row : missing)
        words << row.word;
    recordOwnBookChange(words, true);
    const QStringList added = addBookEntries(own, missing, afterRow);
    ownBookCaughtUp(words, true);
    if (m_book.own && !added.isEmpty())
        reopenList();
    return int(added.size());
}

bool VocabularySession::removeFromOwnBook(const QString& word) {
    std::unique_ptr<sql::Database> opened;
    sql::Database& own = ownBookStore(opened);
    if (!holdsWord(own, word))
        return false;
    recordOwnBookChange({word}, false);
    removeWord(own, word);
    ownBookCaughtUp({word}, false);
    if (m_book.own)
        reopenList();
    return true;
}

void VocabularySession::recordOwnBookChange(const QStringList& words, bool added) {
    // A change the history cannot take is not made: it would never reach the other computers.
    if (m_history)
        m_history->recordOwnBook(words, added, QDateTime::currentDateTime());
}

void VocabularySession::ownBookCaughtUp(const QStringList& words, bool added) {
    if (!m_history)
        return;
    ProgressLog::CatchUp done;
    for (const QString& word : words)
        done.ownBook.insert(word, added);
    try {
        m_history->clearCatchUp(done);
    } catch (const StoreError&) {
        // The book has the change already; the next open finds it there and clears it then.
    }
}

void VocabularySession::seedOwnBookHistory() {
    if (!m_history || m_history->ownBookSeeded())
        return;
    QStringList words;
    if (const QString path = ownBookPath(); QFileInfo::exists(path)) {
        sql::Database store(path, sql::Database::Mode::ReadOnly);
        sql::Statement rows(store, QStringLiteral("select word from word order by rowid"));
        while (rows.step())
            words << rows.value(0).toString();
    }
    m_history->seedOwnBook(words, QDateTime::currentDateTime());
}

BookEntry VocabularySession::entryForOwnBook(const QString& word) const {
    if (m_words) {
        if (std::optional<BookEntry> open = findBookEntry(*m_words, word))
            return *open;
    }
    if (const QString path = existingLearnerStore(m_folder, defaultBook().file, dataFolder());
        m_book != defaultBook() && QFileInfo::exists(path)) {
        sql::Database store(path, sql::Database::Mode::ReadOnly);
        if (std::optional<BookEntry> entry = findBookEntry(store, word))
            return *entry;
    }
    if (m_entryFinder) {
        if (std::optional<BookEntry> found = m_entryFinder(word))
            return *found;
    }
    return BookEntry{word, {}, {}, QString(word.left(1).toUpper()), {}};
}

bool VocabularySession::catchUpWithHistory() {
    if (!m_history)
        return false;
    const ProgressLog::CatchUp pending = m_history->pendingCatchUp();
    if (pending.isEmpty())
        return false;
    if (pending.fromLine) {
        // Every book whose levels reached past the first rewritten line takes them again from there,
        // the open one now, the others when next opened. The default book without a mark has all the
        // lines written here so far.
        BookMarks marks(bookMarksFolder());
        for (const Book& book : books()) {
            const std::optional<qint64> seen = marks.seenLine(book.id);
            if (seen ? *seen > *pending.fromLine : book == defaultBook())
                marks.setSeenLine(book.id, *pending.fromLine);
        }
        if (m_words)
            bringLevelsUp(*m_words, m_book);
    }
    if (!pending.ownBook.isEmpty()) {
        std::unique_ptr<sql::Database> opened;
        sql::Database& own = ownBookStore(opened);
        std::vector<BookEntry> added;
        for (auto it = pending.ownBook.cbegin(); it != pending.ownBook.cend(); ++it) {
            if (!it.value()) {
                removeWord(own, it.key());
            } else if (!holdsWord(own, it.key())) {
                BookEntry entry = entryForOwnBook(it.key());
                entry.color = m_history->latestLevelOf(it.key()).value_or(entry.color);
                added.push_back(std::move(entry));
            }
        }
        addBookEntries(own, added);
    }
    m_history->clearCatchUp(pending);
    if (m_query->isOpen())
        reopenList();
    return true;
}

void VocabularySession::prepare() {
    if (m_preparing.hasPending() || m_settingsStore)
        return;
    const QString path = QDir(m_folder).filePath(QStringLiteral("xs.cfg"));
    m_preparing.start([path, password = m_password](const std::atomic<bool>&) { return openStore(path, password); });
}

void VocabularySession::open() {
    const QDir folder(m_folder);
    try {
        m_words = openBook(m_book, m_vocabularyPath);
    } catch (const StoreError&) {
        // A book chosen earlier that is gone or damaged: the default book opens instead.
        if (m_book == defaultBook())
            throw;
        m_book = defaultBook();
        m_words = openBook(m_book, m_vocabularyPath);
    }
    bringLevelsUp(*m_words, m_book);
    try {
        catchUpWithHistory(); // a merge the end of the last run cut off from the stores
    } catch (const StoreError&) {
        // The next sync tries again; an unusable history is said where it is read.
    }
    m_query->setDatabase(m_words.get());
    m_query->open();

    if (m_preparing.hasPending()) {
        m_settingsStore = m_preparing.take();
    } else {
        m_settingsStore = openStore(folder.filePath(QStringLiteral("xs.cfg")), m_password);
    }
    m_css.open(*m_settingsStore);
    m_cfg.open(*m_settingsStore);
    m_settings.pageTemplate = m_css.text(QStringLiteral("css"));
    m_settings.softName = m_cfg.text(QStringLiteral("softname"));
    m_settings.softShortName = m_cfg.text(QStringLiteral("softshortname"));
    m_settings.softVersion = m_cfg.text(QStringLiteral("version"));
    m_settings.firstPageUrl = m_cfg.text(QStringLiteral("firstpageurl"));
    // The announcement address is optional: without it the announcement step simply ends.
    try {
        m_settings.announcementUrl = m_cfg.text(QStringLiteral("adurl"));
    } catch (const StoreError&) {
        m_settings.announcementUrl.reset();
    }
}

bool VocabularySession::isListOpen() const {
    return m_query->isOpen();
}

int VocabularySession::rowCount() const {
    return m_query->rowCount();
}

void VocabularySession::adoptDesignStatement() {
    m_base = {m_query->statementText(), m_query->parameters()};
}

int VocabularySession::loadWordList(const QString& letter) {
    m_query->close();
    m_base = letterStatement(letter);
    m_query->setStatement(m_base.text, m_base.parameters);
    m_query->open();
    return m_query->rowCount();
}

int VocabularySession::filterByLevel(int color) {
    if (color == level::Missed)
        return filterMissed(QDateTime::currentDateTime());
    m_query->close();
    const WordStatement filtered = levelStatement(m_base, color);
    m_query->setStatement(filtered.text, filtered.parameters);
    m_query->open();
    return m_query->rowCount();
}

int VocabularySession::filterMissed(const QDateTime& now) {
    constexpr int Days = 30;    // today and the 30 days before it
    constexpr int Failures = 8; // a word failed this often is missed for good (a "leech")
    const QSet<QString> words = m_history
                                    ? m_history->missedWords(now.date().addDays(-Days).startOfDay(), Failures)
                                    : QSet<QString>();
    m_query->close();
    m_words->exec(QStringLiteral("create temp table if not exists missed (word text primary key); "
                                 "delete from temp.missed;"));
    sql::Statement insert(*m_words, QStringLiteral("insert or ignore into temp.missed values (?)"));
    for (const QString& word : words) {
        insert.reset();
        insert.bind(1, word);
        insert.step();
    }
    const WordStatement filtered = levelStatement(m_base, level::Missed);
    m_query->setStatement(filtered.text, filtered.parameters);
    m_query->open();
    return m_query->rowCount();
}

ExportResult VocabularySession::exportList(const ExportTarget& target) {
    if (!m_query->isOpen()) {
        ExportResult result;
        result.error = noOpenListMessage();
        return result;
    }
    return exportWordList(*m_query, target.path, target.format);
}

WordEntry VocabularySession::entryAt(int row) const {
    if (!m_query->isOpen() || row < 0 || row >= m_query->rowCount())
        throw StoreError(noOpenListMessage());
    const auto values = m_query->valuesAt(row, {WordColumn, DetailsColumn, WebDetailsColumn});
    return {values[0], values[1], values[2]};
}

WordEntry VocabularySession::entry(qint64 rowId) const {
    if (!m_query->isOpen())
        throw StoreError(noOpenListMessage());
    const auto values = m_query->valuesOfId(rowId, {WordColumn, DetailsColumn, WebDetailsColumn});
    if (values[0].value.isNull())
        throw StoreError(QStringLiteral("词汇中已经没有这个单词"));
    return {values[0], values[1], values[2]};
}

qint64 VocabularySession::rowIdAt(int row) const {
    if (!m_query->isOpen() || row < 0 || row >= m_query->rowCount())
        throw StoreError(noOpenListMessage());
    return m_query->rowIdAt(row);
}

std::vector<qint64> VocabularySession::rowIdsOf(const std::vector<int>& rows) const {
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (const int row : rows)
        ids.push_back(m_query->rowIdAt(row));
    return ids;
}

std::optional<qint64> VocabularySession::rowIdOfWord(const QString& word) const {
    if (!m_words)
        return std::nullopt;
    if (!m_wordLookup)
        m_wordLookup = std::make_unique<sql::Statement>(
            *m_words, QStringLiteral("select rowid from word where word = ? order by rowid limit 1"));
    m_wordLookup->reset();
    m_wordLookup->bind(1, word);
    std::optional<qint64> id;
    if (m_wordLookup->step())
        id = m_wordLookup->int64(0);
    m_wordLookup->reset();
    return id;
}

void VocabularySession::forEachWord(const std::function<bool(qint64, const QString&)>& visit) const {
    if (!m_words)
        return;
    sql::Statement rows(*m_words, QStringLiteral("select rowid, word from word order by rowid"));
    while (rows.step()) {
        if (!rows.isNull(1) && !visit(rows.int64(0), rows.value(1).toString()))
            return;
    }
}

void VocabularySession::setHistoryPath(const QString& path) {
    m_history = std::make_unique<ProgressLog>(path);
}

std::pair<QString, QVariant> VocabularySession::wordAndLevel(qint64 rowId) const {
    if (!m_words)
        throw StoreError(noOpenListMessage());
    sql::Statement read(*m_words, QStringLiteral("select word, color from word where rowid = ?"));
    read.bind(1, rowId);
    if (!read.step() || read.isNull(0))
        throw StoreError(QStringLiteral("词汇中已经没有这个单词"));
    return {read.value(0).toString(), read.isNull(1) ? QVariant() : QVariant(int(read.int64(1)))};
}

LevelWrite VocabularySession::setLevel(qint64 rowId, const QVariant& level, const QDateTime& at) {
    const auto [word, before] = wordAndLevel(rowId);
    if (sameLevel(before, level))
        return {{at, word, before, before, Answer::Known, LevelSource::Menu}, {}, false, {}};
    return write(rowId, {at, word, before, level, Answer::Known, LevelSource::Menu});
}

LevelWrite VocabularySession::answer(qint64 rowId, Answer grade, const QDateTime& at) {
    const auto [word, before] = wordAndLevel(rowId);
    return write(rowId, {at, word, before, levelAfterAnswer(before, grade), grade, LevelSource::Review});
}

LevelWrite VocabularySession::write(qint64 rowId, LevelChange change) {
    LevelWrite written{change, {}, false, {}};
    // The line first: a kill before the level leaves a line that says what the level should be,
    // which the next start finishes (finishCutOffChange).
    std::optional<ProgressLog::Appended> line;
    if (m_history) {
        try {
            line = m_history->append(change);
            if (line->scheduled) {
                written.schedule = line->scheduleAfter;
                written.firstAnswer = !line->scheduleBefore;
            }
        } catch (const StoreError& error) {
            written.recordFailure = error.message();
        }
    }
    if (m_betweenWrites)
        m_betweenWrites();
    if (sameLevel(change.before, change.after))
        return written;
    try {
        sql::Statement update(*m_words, QStringLiteral("update word set color = ? where rowid = ?"));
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
        throw fileFailure(LevelWriteFailure, m_vocabularyPath, error);
    }
    m_query->rowWritten(rowId);
    return written;
}

void VocabularySession::finishCutOffChange(sql::Database& store) {
    std::optional<LevelChange> last;
    try {
        last = m_history->lastChange();
    } catch (const StoreError&) {
        return; // an unreadable history is said where it is read
    }
    if (!last || sameLevel(last->before, last->after))
        return;
    // Only a word whose level is still the one before the change was cut off; any other level was
    // set afterwards.
    sql::Statement finish(store,
                          QStringLiteral("update word set color = ? where rowid = "
                                         "(select rowid from word where word = ? and color is ? limit 1)"));
    finish.bindAll({last->after, last->word, last->before});
    try {
        finish.step();
    } catch (const StoreError&) {
        // A store that cannot be written is said at the learner's first level command.
    }
}

LevelCounts VocabularySession::levelCounts() const {
    LevelCounts counts;
    if (!m_words)
        return counts;
    sql::Statement rows(*m_words, QStringLiteral("select color, count(*) from word where color in (?, ?, ?) "
                                                 "group by color"));
    rows.bindAll({level::One, level::Two, level::Three});
    while (rows.step())
        counts.add(levelNumber(rows.int64(0)), int(rows.int64(1)));
    return counts;
}

} // namespace kzw
