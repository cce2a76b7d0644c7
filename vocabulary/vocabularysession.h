#pragma once

#include "vocabulary/bookshelf.h"
#include "vocabulary/levelwriter.h"
#include "vocabulary/ownbook.h"
#include "vocabulary/productsettingsstore.h"
#include "vocabulary/wordlist.h"

#include <QString>

#include <memory>

namespace kzw {

class ProgressLog;

// The learner's vocabulary for one run: it owns the parts and opens them in their order. Callers
// take the part they use: the shelf of books, the word list, the level writer, the own book, the
// history and the product settings. No widget code.
//
// Failures are StoreError exceptions with a Chinese text of the program's own, followed by the
// engine's detail where there is one.
class VocabularySession final {
public:
    // `entryFinder`: where the own book finds entries no book here holds (see OwnBook).
    VocabularySession(QString programFolder, QString settingsPassword, OwnBook::EntryFinder entryFinder = {});
    ~VocabularySession();
    VocabularySession(const VocabularySession&) = delete;
    VocabularySession& operator=(const VocabularySession&) = delete;

    // Starts opening xs.cfg early (see ProductSettingsStore::prepare).
    void prepare() { m_settings.prepare(); }
    // The learner's level history (see ProgressLog), opened once for the session; set before open().
    // Without one, levels are written and recorded nowhere else.
    void setHistoryPath(const QString& path);
    // Opens the chosen book and its list (see BookShelf::open), brings the stores up to a merge the
    // end of the last run cut off, then opens xs.cfg and reads the settings in their stored order.
    // Stops at the first failure and throws; what was reached before stays open and read.
    void open();

    BookShelf& shelf() { return m_shelf; }
    const BookShelf& shelf() const { return m_shelf; }
    WordList& list() { return m_list; }
    const WordList& list() const { return m_list; }
    LevelWriter& levels() { return m_levels; }
    const LevelWriter& levels() const { return m_levels; }
    OwnBook& ownBook() { return m_ownBook; }
    const OwnBook& ownBook() const { return m_ownBook; }
    // The history, or null without one.
    ProgressLog* history() { return m_history.get(); }
    const ProgressLog* history() const { return m_history.get(); }
    const ProductSettings& settings() const { return m_settings.settings(); }

    // The open book's short name: for the default book the product's own (`softshortname`, which
    // may be empty).
    QString bookName() const;
    // Brings the stores up to what merges of other computers' events left in the history (see
    // catchUpWithHistory). Returns whether anything changed. Throws StoreError.
    bool catchUpWithHistory();

private:
    ProductSettingsStore m_settings;
    std::unique_ptr<ProgressLog> m_history;
    // The shelf's connection outlives the list's statements over it.
    BookShelf m_shelf;
    WordList m_list;
    LevelWriter m_levels;
    OwnBook m_ownBook;
};

} // namespace kzw
