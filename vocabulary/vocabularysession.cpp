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

std::optional<LevelChange> VocabularySession::setCurrentLevel(const QVariant& color) {
    // With no list, or an empty one, there is no current word: nothing changes and no row is added.
    if (!m_query->isOpen() || m_query->rowCount() == 0)
        return std::nullopt;
    LevelChange change;
    change.word = m_query->text(WordColumn);
    change.before = m_query->value(ColorColumn).value;
    change.after = color;
    m_query->edit();
    try {
        m_query->assign(QStringLiteral("color"), color);
        m_query->post();
    } catch (...) {
        m_query->cancel();
        throw;
    }
    return change;
}

ExportResult VocabularySession::exportList(const ExportTarget& target) {
    if (!m_query->isOpen()) {
        ExportResult result;
        result.error = noOpenListMessage();
        return result;
    }
    const ExportResult result = exportWordList(*m_query, target.path, target.format);
    if (result.lastRow >= 0)
        m_query->setCurrentRow(result.lastRow);
    return result;
}

WordEntry VocabularySession::currentWord() const {
    return entryAt(m_query->currentRow());
}

WordEntry VocabularySession::entryAt(int row) const {
    if (!m_query->isOpen() || row < 0 || row >= m_query->rowCount())
        throw StoreError(noOpenListMessage());
    const auto values = m_query->valuesAt(row, {WordColumn, DetailsColumn, WebDetailsColumn});
    return {values[0], values[1], values[2]};
}

LevelChange VocabularySession::answerWord(int row, Answer answer) {
    if (!m_query->isOpen() || row < 0 || row >= m_query->rowCount())
        throw StoreError(noOpenListMessage());
    m_query->setCurrentRow(row);
    LevelChange result;
    result.word = m_query->text(WordColumn);
    result.before = m_query->value(ColorColumn).value;
    result.after = levelAfterAnswer(result.before, answer);
    result.answer = answer;
    if (!sameLevel(result.before, result.after))
        setCurrentLevel(result.after);
    return result;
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
