#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace kzw {

class Dictionary;
class FailurePresenter;
class VocabularySession;
class WordListPanel;

// The word books as the learner works with them: the "词书" menu with every book's size and the
// learner's progress in it, the switch to another book (kept for the next start), the import of a
// word file into one's own book, and the adding and removing of a list word. A failure is shown and
// the program goes on.
class BookController final : public QObject {
    Q_OBJECT
public:
    // `chooseFile` asks the learner for the file to import (empty: cancelled).
    BookController(VocabularySession& session, const Dictionary& dictionary, const FailurePresenter& failures,
                   std::function<QString()> chooseFile, QObject* parent = nullptr);

    // From now on the list's pop-up menu adds its word to one's own book and takes it out, each
    // command offered where it applies.
    void connectPanel(WordListPanel& panel);
    // Fills the "词书" menu afresh: one checkable item per book, the open one checked, then
    // "导入生词…".
    void fillMenu(QMenu& menu);
    // Opens the book with id `id` in place of the open one.
    void chooseBook(const QString& id);
    // "导入生词…": the words of a file the learner picks go into their own book, all or none; the words
    // the dictionary does not hold are listed back.
    void importWords();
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
    VocabularySession& m_session;
    const Dictionary& m_dictionary;
    const FailurePresenter& m_failures;
    std::function<QString()> m_chooseFile;
};

// A book's item in the "词书" menu: "四级　3,849 词 · 已学 120 · 重点 30".
QString bookMenuText(const QString& name, int words, int answered, int onLevel);
// What an import says: how many words were added, and the words not found.
QString importReport(int added, int alreadyThere, const QStringList& notFound);

} // namespace kzw
