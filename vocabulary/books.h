#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kzw {

// A word book: a store of the vocabulary's format (table `word`). The exam books are shipped with
// the program; the learner's own book (生词本) is the learner's file and starts empty.
struct Book {
    QString id;        // "cet6", "cet4", … the exam tag of the dictionary data; "mine" for one's own
    QString shortName; // "六级": the list's title is it + "词汇列表"
    QString file;      // the store, relative to the program folder (for one's own: beside the history)
    bool own = false;

    friend bool operator==(const Book&, const Book&) = default;
};

// The books in the order the learner sees them: the default (CET-6, wd.cfg), the exam books from the
// youngest learners' up, then the learner's own.
const std::vector<Book>& books();
const Book& defaultBook();
const Book& ownBook();
const Book* bookById(const QString& id);

// What the learner's data folder remembers of the books: the book chosen last, and for each book the
// last line of the history beside it that its levels were brought up to (see
// VocabularySession::switchBook). Kept in "books.ini" there.
class BookMarks final {
public:
    explicit BookMarks(QString dataFolder);

    // The chosen book's id; empty when none was chosen yet.
    QString chosen() const;
    void setChosen(const QString& id);
    std::optional<qint64> seenLine(const QString& id) const;
    void setSeenLine(const QString& id, qint64 line);

private:
    QString m_path;
};

// The book chosen last in `marksFolder` (see BookMarks), or the default book.
const Book& chosenBook(const QString& marksFolder);

} // namespace kzw
