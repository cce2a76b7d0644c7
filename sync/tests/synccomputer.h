#pragma once

#include "net/httpfetch.h"
#include "sync/syncrun.h"
#include "testsupport/fixtures.h"
#include "vocabulary/books.h"
#include "vocabulary/levelchange.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace kzw::test {

// One of the learner's computers for the sync's tests: its own copy of a small book, its history and
// own book in its own folder, and everything the learner can see of them.
class SyncComputer {
public:
    static const QStringList& words() {
        static const QStringList all{"abandon",  "ability", "able",     "aboard",   "absence",
                                     "absolute", "absorb",  "abstract", "abundant", "academic"};
        return all;
    }

    // `before` may leave files of an earlier version in the program's folder and at the history's and
    // the own book's paths.
    explicit SyncComputer(const std::function<void(const QString& folder, const QString& history,
                                                   const QString& ownBook)>& before = {}) {
        QList<WordRow> rows;
        for (const QString& text : words())
            rows << word(text);
        writeStores(m_dir.path(), rows);
        QDir(m_dir.path()).mkpath("data");
        if (before)
            before(m_dir.path(), historyPath(), m_dir.filePath("data/" + ownBook().file));
        m_session = std::make_unique<VocabularySession>(m_dir.path(), QString::fromLatin1(TestPassword));
        m_session->shelf().setLearnerDataFolder(m_dir.filePath("data"));
        m_session->setHistoryPath(historyPath());
        m_session->open();
    }

    VocabularySession& session() { return *m_session; }
    // Closes the stores, runs `whileClosed` and opens them again, as a restart of the program does.
    void restart(const std::function<void()>& whileClosed) {
        m_session.reset();
        whileClosed();
        m_session = std::make_unique<VocabularySession>(m_dir.path(), QString::fromLatin1(TestPassword));
        m_session->shelf().setLearnerDataFolder(m_dir.filePath("data"));
        m_session->setHistoryPath(historyPath());
        m_session->shelf().setBook(chosenBook(m_dir.filePath("data")));
        m_session->open();
    }
    ProgressLog& history() { return *m_session->history(); }
    QString historyPath() const { return m_dir.filePath("data/progress.db"); }

    void answer(const QString& text, Answer grade, qint64 at) {
        m_session->levels().answer(*m_session->list().rowIdOfWord(text), grade, QDateTime::fromMSecsSinceEpoch(at));
    }
    void setLevel(const QString& text, const QVariant& level, qint64 at) {
        m_session->levels().setLevel(*m_session->list().rowIdOfWord(text), level, QDateTime::fromMSecsSinceEpoch(at));
    }
    void putInOwnBook(const QString& text) { m_session->ownBook().add(*m_session->list().rowIdOfWord(text)); }
    void takeOutOfOwnBook(const QString& text) { m_session->ownBook().remove(text); }

    // One sync as the program makes it: the history on the server's folder, then the stores.
    sync::SyncReport sync(net::HttpFetcher& fetcher, const sync::DavSettings& settings) {
        m_session->ownBook().seedHistory();
        sync::SyncReport report = sync::syncHistory(fetcher, settings, history());
        m_session->catchUpWithHistory();
        return report;
    }

    // What the learner sees: each word's level, schedule and place in the own book, and every line
    // of the history (without the computer it was made on).
    QStringList state() {
        QStringList lines;
        for (const QString& text : words()) {
            const WordMemory memory = m_session->levels().memoryOf(text);
            QString line = text + " level " + memory.level.toString();
            if (memory.schedule) {
                const fsrs::Card& card = memory.schedule->card;
                line += QStringLiteral(" due %1 reps %2 lapses %3 stability %4 difficulty %5 state %6")
                            .arg(card.due)
                            .arg(card.reps)
                            .arg(card.lapses)
                            .arg(card.stability, 0, 'f', 6)
                            .arg(card.difficulty, 0, 'f', 6)
                            .arg(int(card.state));
            }
            if (m_session->ownBook().holds(text))
                line += " own";
            lines << line;
        }
        for (const LevelChange& change : history().history())
            lines << QStringLiteral("%1 %2 %3>%4 %5 %6")
                         .arg(change.at.toMSecsSinceEpoch())
                         .arg(change.word, change.before.toString(), change.after.toString())
                         .arg(int(change.answer))
                         .arg(change.source == LevelSource::Menu ? "menu" : "review");
        return lines;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<VocabularySession> m_session;
};

} // namespace kzw::test
