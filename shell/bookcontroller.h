#pragma once

#include "common/backgroundtask.h"
#include "dictionary/dictionary.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QMenu;
class QProgressDialog;
class QWidget;

namespace kzw {

class FailurePresenter;
class BookShelf;
class OwnBook;
class WordList;
class WordListPanel;

// The word books as the learner works with them: the "词书" menu with every book's size and the
// learner's progress in it, the switch to another book (kept for the next start), the import of a
// word file into one's own book, and the adding and removing of a list word. A failure is shown and
// the program goes on.
class BookController final : public QObject {
    Q_OBJECT
public:
    // `chooseFile` asks the learner for the file to import (empty: cancelled).
    BookController(BookShelf& shelf, OwnBook& ownBook, WordList& list, const Dictionary& dictionary,
                   const FailurePresenter& failures, std::function<QString()> chooseFile, QObject* parent = nullptr);

    // From now on the list's pop-up menu adds its word to one's own book and takes it out, each
    // command offered where it applies.
    void connectPanel(WordListPanel& panel);
    // Fills the "词书" menu afresh: one checkable item per book, the open one checked, then
    // "导入生词…".
    void fillMenu(QMenu& menu);
    // Opens the book with id `id` in place of the open one.
    void chooseBook(const QString& id);
    // "导入生词…": the words of a file the learner picks go into their own book, all or none; the words
    // the dictionary does not hold are listed back. The file is read and its words looked up on a
    // worker thread, under a progress bar with "取消" (which adds nothing); a file that is not text is
    // refused as a whole.
    void importWords();
    bool isImporting() const { return m_importing.isRunning(); }
    // "加入生词本" / "从生词本删除" for the word with row id `rowId` of the open book.
    void addToOwnBook(qint64 rowId);
    void removeFromOwnBook(qint64 rowId);
    // Whether the word with row id `rowId` of the open book is in the learner's own book.
    bool ownBookHolds(qint64 rowId) const;

signals:
    // Another book is open: the list, its title, its filters and today's count follow.
    void bookChanged();
    // Words came into or went out of the open book.
    void listChanged();

private:
    // What the worker found in the file: why it is refused, or its words looked up.
    struct Imported {
        QString refusal;
        qsizetype words = 0;
        ImportLookup lookup;
        bool stopped = false;
    };
    void imported(const QString& path, const Imported& result);
    void closeImportProgress();

    BookShelf& m_shelf;
    OwnBook& m_ownBook;
    WordList& m_list;
    const Dictionary& m_dictionary;
    const FailurePresenter& m_failures;
    std::function<QString()> m_chooseFile;
    // How far the import's look-up is: words looked up, of how many (0 while the file is read).
    std::shared_ptr<std::atomic<qsizetype>> m_importDone;
    std::shared_ptr<std::atomic<qsizetype>> m_importTotal;
    QPointer<QProgressDialog> m_importProgress;
    BackgroundTask<Imported> m_importing;
};

// A book's item in the "词书" menu: "四级　3,849 词 · 已学 120 · 重点 30".
QString bookMenuText(const QString& name, int words, int answered, int onLevel);
// What an import says: how many words were added, and the words not found.
QString importReport(int added, int alreadyThere, const QStringList& notFound);

} // namespace kzw
