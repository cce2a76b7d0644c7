/*
 * Holds the fixed list of word books and keeps the learner's choice and the mark of each book in
 * an ini file. chosenBook joins the two by looking the stored id up in the list. BookMarks holds
 * only the path and opens the file anew for each access, so several of them can work on one
 * folder.
 */
#include "vocabulary/books.h"

#include <QDir>
#include <QSettings>

namespace kzw {

// The order is relied on: defaultBook takes the first and ownBook the last, so a new book goes
// between them. The list is built once and stays until the program ends, so references and
// pointers into it remain valid.
const std::vector<Book>& books() {
    static const std::vector<Book> all{
        {QStringLiteral("cet6"), QStringLiteral("六级"), QStringLiteral("wd.cfg")},
        {QStringLiteral("zk"), QStringLiteral("中考"), QStringLiteral("books/zk.cfg")},
        {QStringLiteral("gk"), QStringLiteral("高考"), QStringLiteral("books/gk.cfg")},
        {QStringLiteral("cet4"), QStringLiteral("四级"), QStringLiteral("books/cet4.cfg")},
        {QStringLiteral("ky"), QStringLiteral("考研"), QStringLiteral("books/ky.cfg")},
        {QStringLiteral("ielts"), QStringLiteral("雅思"), QStringLiteral("books/ielts.cfg")},
        {QStringLiteral("toefl"), QStringLiteral("托福"), QStringLiteral("books/toefl.cfg")},
        {QStringLiteral("gre"), QStringLiteral("GRE"), QStringLiteral("books/gre.cfg")},
        {QStringLiteral("oxford"), QStringLiteral("牛津3000"), QStringLiteral("books/oxford.cfg")},
        {QStringLiteral("mine"), QStringLiteral("生词本"), QStringLiteral("mine.cfg"), true},
    };
    return all;
}

const Book& defaultBook() {
    return books().front();
}

const Book& ownBook() {
    return books().back();
}

const Book* bookById(const QString& id) {
    for (const Book& book : books()) {
        if (book.id == id)
            return &book;
    }
    return nullptr;
}

BookMarks::BookMarks(QString dataFolder)
    : m_path(QDir(dataFolder).filePath(QStringLiteral("books.ini"))) {}

QString BookMarks::chosen() const {
    return QSettings(m_path, QSettings::IniFormat).value(QStringLiteral("chosen")).toString();
}

void BookMarks::setChosen(const QString& id) {
    if (chosen() == id)
        return;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("chosen"), id);
    settings.sync();
}

std::optional<qint64> BookMarks::seenLine(const QString& id) const {
    const QVariant line = QSettings(m_path, QSettings::IniFormat).value(id + QStringLiteral("/seen"));
    bool ok = false;
    const qint64 value = line.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

void BookMarks::setSeenLine(const QString& id, qint64 line) {
    if (seenLine(id) == line)
        return;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(id + QStringLiteral("/seen"), line);
    settings.sync();
}

const Book& chosenBook(const QString& marksFolder) {
    const Book* chosen = bookById(BookMarks(marksFolder).chosen());
    // An empty id and one that is not in the list both lead to the default book.
    return chosen ? *chosen : defaultBook();
}

} // namespace kzw
