// Switching the word book in the main window to the largest book (the list, its title and count,
// today's count, the book's levels brought up to a learner's history) against opening the same store
// bare and reading every row of its word table.
#include "benchutil.h"
#include "shell/bookcontroller.h"
#include "vocabulary/books.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

using namespace kzw;

namespace {

// Opens a store, reads every column of every row of its word table, closes it.
int bareOpenAndRead(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("open " + path.toStdString());
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "select checkbox, color, word, details, webdetails from word", -1, &rows,
                           nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int count = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int column = 0; column < 5; ++column)
            sqlite3_column_text(rows, column);
        ++count;
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return count;
}

// A learner's history: `answers` answers to words of `book`, spread over the last months.
void writeHistory(const QString& path, const QString& book, int answers) {
    std::vector<QString> words;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(book.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "select word from word", -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW)
            words.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))));
        sqlite3_finalize(rows);
        sqlite3_close(db);
    }
    QRandomGenerator random(7);
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<LevelChange> changes;
    for (int i = 0; i < answers; ++i) {
        const Answer answer = random.bounded(3) == 0 ? Answer::NotKnown : Answer::Known;
        changes.push_back({now.addSecs(-qint64(answers - i) * 600),
                           words[std::size_t(i) % words.size()],
                           {},
                           answer == Answer::NotKnown ? QVariant(level::One) : QVariant(),
                           answer});
    }
    ProgressLog(path).append(changes);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: kzw_bench_books <data folder with books/>\n");
        return 2;
    }
    const QString folder = app.arguments().at(1);
    const Book& largest = *bookById(QStringLiteral("gre"));
    const QString store = QDir(folder).filePath(largest.file);
    // The program holds its open book for itself: the bare program reads a copy of the same file.
    const QString bareStore = QDir(folder).filePath(QStringLiteral("bare-") + QFileInfo(store).fileName());
    QFile::remove(bareStore);
    QFile::copy(store, bareStore);
    auto fixture = bench::windowFixture(folder, false);
    fixture->parts.progressPath = QDir(folder).filePath(QStringLiteral("userdata/kzw/progress.db"));
    QFile::remove(fixture->parts.progressPath);
    writeHistory(fixture->parts.progressPath, store, 5000);
    Tfrmmain& window = bench::startWindow(*fixture);
    auto* books = window.findChild<BookController*>();
    VocabularySession& session = fixture->session();

    // The first switch brings the book's levels up to the whole history; each later one to the
    // answers given since.
    const double first = bench::timedMs([&] { books->chooseBook(largest.id); });
    const double firstBare = bench::timedMs([&] { bareOpenAndRead(bareStore); });
    int words = 0;
    int turn = 0;
    const auto medians = bench::alternatingMedians(
        15, [&] { books->chooseBook(largest.id); }, [&] { words = bareOpenAndRead(bareStore); },
        [&] {
            // Back in the default book with one more answer, which the next switch brings along.
            books->chooseBook(defaultBook().id);
            session.levels().answer(session.list().rowIdAt(turn++ % session.list().rowCount()), Answer::NotKnown,
                           QDateTime::currentDateTime());
        });
    if (!fixture->messages->shown.isEmpty())
        throw std::runtime_error(fixture->messages->shown.first().text.toStdString());
    if (session.shelf().book() != largest || session.list().rowCount() != words)
        throw std::runtime_error(
            QStringLiteral("the switch did not open the book: %1 with %2 rows, %3 read bare")
                .arg(session.shelf().book().id)
                .arg(session.list().rowCount())
                .arg(words)
                .toStdString());
    std::printf("switching to the largest book, %s (%d words), with 5,000 answers in the history "
                "(median; goal: under 300 ms)\n",
                qPrintable(largest.shortName), words);
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare SQLite", "ratio");
    bench::row("first switch (whole history)", first, firstBare);
    bench::row("book switch", medians.ours, medians.bare);
    return 0;
}
