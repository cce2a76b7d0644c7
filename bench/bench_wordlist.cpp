// The word list on the full-size vocabulary: filters, scrolling, a level write and the export,
// each next to the bare SQLite work for the same statement in the same run.
#include "benchutil.h"
#include "learning/learningcontroller.h"
#include "shell/exportdialog.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "shell/wordlistcontroller.h"
#include "shell/wordlistmodel.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"
#include "web/appscheme.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>

using namespace kzw;
using namespace kzw::test;

namespace {

class FixedPath final : public SaveFileChooser {
public:
    QString path;
    std::optional<ExportTarget> choose(QWidget*) override { return ExportTarget{path, ExportFormat::Text}; }
};

const char* const AllWords = "select checkbox,color,word,details,webdetails from word";
const QString Letter = QStringLiteral("S");
constexpr int LevelOne = 255;
constexpr int PageRows = 40;

// A bare connection holding the file the way the program does.
class Bare {
public:
    explicit Bare(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        exec("PRAGMA synchronous=FULL; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;");
    }
    ~Bare() { sqlite3_close(m_db); }
    void exec(const char* sql) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    // Runs a statement over every row, reading `columns` columns of each as text.
    int run(const QByteArray& sql, int columns = 0, const std::function<void(sqlite3_stmt*)>& row = {}) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                sqlite3_column_text(stmt, i);
            if (row)
                row(stmt);
            ++rows;
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    web::registerAppScheme();
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: kzw_bench_wordlist <full-size data folder>\n");
        return 2;
    }
    const QString folder = app.arguments().at(1);
    const QString words = QDir(folder).filePath(QStringLiteral("wd.cfg"));
    QTemporaryDir out;
    const int runs = 5;
    int rows = 0;
    {
        Bare db(words);
        // Give every hundredth word level one, so the level filter has something to find.
        db.exec("UPDATE word SET color=NULL WHERE color IS NOT NULL; UPDATE word SET color=255 WHERE rowid % "
                "100 = 0;");
        rows = db.run(AllWords);
    }
    // Ours and the bare work each read a fresh copy of the file, so that both hold their own file at
    // once and every measure can alternate between them, and so that both files were written alike:
    // how a file came to be in the page cache changes how fast it reads back.
    const QString oursFolder = out.filePath(QStringLiteral("ours"));
    const QString bareWords = out.filePath(QStringLiteral("bare-wd.cfg"));
    const QString oursWords = QDir(oursFolder).filePath(QStringLiteral("wd.cfg"));
    if (!QDir().mkpath(oursFolder) || !QFile::copy(words, oursWords) || !QFile::copy(words, bareWords) ||
        !QFile::copy(QDir(folder).filePath(QStringLiteral("xs.cfg")), QDir(oursFolder).filePath(QStringLiteral("xs.cfg"))))
        throw std::runtime_error("cannot copy the vocabulary");
    Bare db(bareWords);
    const auto warmOurs = [&] { bench::warmFile(oursWords); };
    const auto warmBare = [&] { bench::warmFile(bareWords); };

    const long before = bench::residentKiB();
    auto chooser = std::make_shared<FixedPath>();
    chooser->path = out.filePath(QStringLiteral("export.txt"));
    const auto fixture = bench::windowFixture(oursFolder, false);
    fixture->parts.saveChooser = chooser;
    Tfrmmain& window = bench::startWindow(*fixture);
    auto* grid = window.findChild<WordGrid*>(QStringLiteral("NextDBGrid1"));
    const QAbstractItemModel* model = grid->model();
    const long windowOpen = bench::residentKiB(); // before the measures, which the bare work shares

    const auto all = bench::alternatingMedians(
        runs, [&] { wordList(window).LoadWordList(QStringLiteral("全部词汇")); }, [&] { db.run(AllWords); });
    const auto letter = bench::alternatingMedians(
        runs, [&] { wordList(window).LoadWordList(Letter); },
        [&] { db.run(QByteArray(AllWords) + " where kind='S'"); });
    wordList(window).LoadWordList(QStringLiteral("全部词汇"));
    const auto level = bench::alternatingMedians(
        runs, [&] { wordList(window).FilterByLevel(LevelOne); },
        [&] { db.run(QByteArray(AllWords) + " where color=255"); });
    wordList(window).LoadWordList(QStringLiteral("全部词汇"));
    if (model->rowCount() != rows)
        throw std::runtime_error("row counts differ");
    const auto scroll = bench::alternatingMedians(
        runs,
        [&] {
            for (int top = 0; top < model->rowCount(); top += PageRows) {
                for (int row = top; row < qMin(top + PageRows, model->rowCount()); ++row) {
                    model->index(row, WordListModel::SwatchColumn).data(WordListModel::LevelColorRole);
                    model->index(row, WordListModel::WordColumn).data();
                }
            }
        },
        [&] { db.run("select color, checkbox, word from word", 3); }, warmOurs, warmBare);
    // Each turn moves the level, so each command writes (a level the word has already writes nothing).
    int turn = 0;
    const auto write = bench::alternatingMedians(
        21, [&] { learning(window).SetCurrentLevel(12344, turn++ % 2 ? 7829503 : 13158655); },
        [&] {
            db.exec(turn % 2 ? "UPDATE word SET color=7829503 WHERE rowid=12345"
                             : "UPDATE word SET color=13158655 WHERE rowid=12345");
        });
    const auto exportAll = bench::alternatingMedians(
        runs, [&] { wordList(window).RzToolbarButton1Click(); },
        [&] {
            QStringEncoder encoder("GB18030");
            QByteArray bytes;
            db.run("select word, details from word", 0, [&](sqlite3_stmt* stmt) {
                const auto text = [&](int i) {
                    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                             sqlite3_column_bytes(stmt, i));
                };
                bytes +=
                    encoder.encode(text(0) + QStringLiteral("\r\n") + text(1) + QStringLiteral("\r\n\r\n"));
            });
        },
        warmOurs, warmBare);

    std::printf("word list on %d words (median of %d turns each, ours and bare SQLite alternating)\n", rows,
                bench::runs(runs));
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare SQLite", "ratio");
    bench::row("all words", all.ours, all.bare);
    bench::row("letter S", letter.ours, letter.bare);
    bench::row("level one", level.ours, level.bare);
    bench::row("scroll top to bottom (all rows)", scroll.ours, scroll.bare);
    bench::row("one level write", write.ours, write.bare);
    bench::row("export every row", exportAll.ours, exportAll.bare);
    std::printf("  resident memory: %ld KiB with the window open (%+ld KiB)\n", windowOpen, windowOpen - before);
    return 0;
}
