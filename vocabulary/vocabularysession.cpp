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

void VocabularySession::prepare() {
    if (m_preparing.hasPending() || m_settingsStore)
        return;
    const QString path = QDir(m_folder).filePath(QStringLiteral("xs.cfg"));
    m_preparing.start([path, password = m_password](const std::atomic<bool>&) { return openStore(path, password); });
}

void VocabularySession::open() {
    const QDir folder(m_folder);
    m_vocabularyPath = learnerVocabulary(m_folder, m_dataFolder.isEmpty() ? learnerDataFolder() : m_dataFolder);
    m_words = openStore(m_vocabularyPath);
    indexWords(*m_words);
    if (m_history)
        finishCutOffChange();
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
    m_query->close();
    const WordStatement filtered = levelStatement(m_base, color);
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

void VocabularySession::finishCutOffChange() {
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
    sql::Statement finish(*m_words,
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
