// Start-up of the main window (construction to a filled grid) against the same store work done
// bare through the SQLite API, on each data folder given on the command line.
#include "benchutil.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/vocabularysession.h"
#include "web/appscheme.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>

#include <sqlite3.h>

#include <stdexcept>

using namespace kzw;

namespace {

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Open both files exclusively, run the word statement over every row, read the settings row.
int bareStartup(const QString& folder) {
    sqlite3* words = nullptr;
    check(sqlite3_open_v2(QDir(folder).filePath("wd.cfg").toUtf8().constData(), &words, SQLITE_OPEN_READWRITE,
                          nullptr),
          words);
    check(sqlite3_exec(words, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                       nullptr),
          words);
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(words, "select   * from word\r\n", -1, &stmt, nullptr), words);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(stmt);

    sqlite3* settings = nullptr;
    check(sqlite3_open_v2(QDir(folder).filePath("xs.cfg").toUtf8().constData(), &settings,
                          SQLITE_OPEN_READWRITE, nullptr),
          settings);
    const QByteArray key =
        QStringLiteral("PRAGMA key=%1; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;")
            .arg(sql::storeKeyLiteral(QStringLiteral(KZW_SETTINGS_PASSWORD)))
            .toUtf8();
    check(sqlite3_exec(settings, key.constData(), nullptr, nullptr, nullptr), settings);
    for (const char* sql : {"select css from style", "select * from cfg"}) {
        check(sqlite3_prepare_v2(settings, sql, -1, &stmt, nullptr), settings);
        sqlite3_step(stmt);
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            sqlite3_column_text(stmt, i);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(settings);
    sqlite3_close(words);
    return rows;
}

// Build the window and let the grid fetch what a first screen shows.
int ourStartup(test::MainWindowFixture& fixture) {
    Tfrmmain& window = bench::startWindow(fixture);
    auto* grid = window.findChild<WordGrid*>(QStringLiteral("NextDBGrid1"));
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < 40 && row < model->rowCount(); ++row) {
        model->index(row, 1).data(Qt::UserRole + 1);
        model->index(row, 3).data();
    }
    return model->rowCount();
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    web::registerAppScheme();
    QApplication app(argc, argv);
    const QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: kzw_bench_startup <data folder>...\n");
        return 2;
    }
    std::printf("start-up: construction of the main window to a filled grid (median)\n");
    std::printf("  %-34s %13s %13s %9s\n", "data", "ours", "bare SQLite", "ratio");
    for (const QString& folder : folders) {
        const int rows = bareStartup(folder); // warms the file cache for both
        const int runs = rows > 100000 ? 5 : 21;
        // The bare runs come first: the window holds the stores exclusively while it lives.
        const double bare = bench::medianMs(runs, [&] { bareStartup(folder); });
        const auto fixture = bench::windowFixture(folder, true);
        ourStartup(*fixture);
        const long before = bench::residentKiB();
        const double ours = bench::medianMs(runs, [&] {
            if (ourStartup(*fixture) != rows)
                throw std::runtime_error("row counts differ");
        });
        const QByteArray name = QStringLiteral("%1 rows (%2)").arg(rows).arg(QDir(folder).dirName()).toUtf8();
        bench::row(name.constData(), ours, bare);
        std::printf("  %-34s resident memory %ld KiB after, %+ld KiB over the runs\n", "",
                    bench::residentKiB(), bench::residentKiB() - before);
    }
    return 0;
}
