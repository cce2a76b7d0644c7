// The word list on the full-size vocabulary: filters, scrolling, a level write and the export,
// each next to the bare SQLite work for the same statement in the same run.
#include "benchutil.h"
#include "learning/learningcontroller.h"
#include "pages/appscheme.h"
#include "shell/exportdialog.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "shell/wordlistcontroller.h"
#include "shell/wordlistmodel.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"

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
    pages::registerAppScheme();
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: kzw_bench_wordlist <full-size data folder>\n");
        return 2;
    }
    const QString folder = app.arguments().at(1);
    const QString words = QDir(folder).filePath(QStringLiteral("wd.cfg"));
    QTemporaryDir out;
    const int runs = 5;

    struct Figures {
        double all, letter, level, scroll, write, exportAll;
    } bare{}, ours{};
    int rows = 0;
    {
        Bare db(words);
        // Give every hundredth word level one, so the level filter has something to find.
        db.exec("UPDATE word SET color=NULL WHERE color IS NOT NULL; UPDATE word SET color=255 WHERE rowid % "
                "100 = 0;");
        rows = db.run(AllWords);
        bare.all = bench::medianMs(runs, [&] { db.run(AllWords); });
        bare.letter = bench::medianMs(runs, [&] { db.run(QByteArray(AllWords) + " where kind='S'"); });
        bare.level = bench::medianMs(runs, [&] { db.run(QByteArray(AllWords) + " where color=255"); });
        const auto warm = [&] { bench::warmFile(words); };
        bare.scroll = bench::medianMs(runs, [&] { db.run("select color, checkbox, word from word", 3); }, warm);
        bare.write = bench::medianMs(21, [&] { db.exec("UPDATE word SET color=7829503 WHERE rowid=12345"); });
        bare.exportAll = bench::medianMs(runs, [&] {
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
        }, warm);
    }
    const long before = bench::residentKiB();
    {
        auto chooser = std::make_shared<FixedPath>();
        chooser->path = out.filePath(QStringLiteral("export.txt"));
        const auto fixture = bench::windowFixture(folder, false);
        fixture->saveChooser = chooser;
        Tfrmmain& window = bench::startWindow(*fixture);
        auto* grid = window.findChild<WordGrid*>(QStringLiteral("NextDBGrid1"));
        const QAbstractItemModel* model = grid->model();
        ours.all = bench::medianMs(runs, [&] { wordList(window).LoadWordList(QStringLiteral("全部词汇")); });
        ours.letter = bench::medianMs(runs, [&] { wordList(window).LoadWordList(Letter); });
        wordList(window).LoadWordList(QStringLiteral("全部词汇"));
        ours.level = bench::medianMs(runs, [&] { wordList(window).FilterByLevel(LevelOne); });
        wordList(window).LoadWordList(QStringLiteral("全部词汇"));
        if (model->rowCount() != rows)
            throw std::runtime_error("row counts differ");
        const auto warm = [&] { bench::warmFile(words); };
        ours.scroll = bench::medianMs(runs, [&] {
            for (int top = 0; top < model->rowCount(); top += PageRows) {
                for (int row = top; row < qMin(top + PageRows, model->rowCount()); ++row) {
                    model->index(row, WordListModel::SwatchColumn).data(WordListModel::LevelColorRole);
                    model->index(row, WordListModel::WordColumn).data();
                }
            }
        }, warm);
        fixture->session().wordQuery().setCurrentRow(12344);
        ours.write = bench::medianMs(21, [&] { learning(window).SetCurrentLevel(7829503); });
        ours.exportAll = bench::medianMs(runs, [&] { wordList(window).RzToolbarButton1Click(); }, warm);
        std::printf("word list on %d words (median)\n", rows);
        std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare SQLite", "ratio");
        bench::row("all words", ours.all, bare.all);
        bench::row("letter S", ours.letter, bare.letter);
        bench::row("level one", ours.level, bare.level);
        bench::row("scroll top to bottom (all rows)", ours.scroll, bare.scroll);
        bench::row("one level write", ours.write, bare.write);
        bench::row("export every row", ours.exportAll, bare.exportAll);
        std::printf("  resident memory: %ld KiB with the window open (%+ld KiB)\n", bench::residentKiB(),
                    bench::residentKiB() - before);
    }
    return 0;
}
