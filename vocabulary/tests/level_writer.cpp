// Writes levels into a vocabulary file row after row, forever, printing "<row> <value>" after each
// write has returned (-1 for a null). Every write stores a value the row has never held before, so a
// lost write shows as an older value. Tests kill it at random moments.
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QCoreApplication>
#include <QVariant>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto db = kzw::openStore(QString::fromLocal8Bit(argv[1]));
    kzw::WordQuery query;
    query.setDatabase(db.get());
    query.setStatement(QString::fromUtf16(kzw::DesignWordStatement));
    query.open();
    for (int i = 0;; ++i) {
        const int row = i % query.rowCount();
        const int value = i % 7 == 6 ? -1 : i + 1;
        query.setCurrentRow(row);
        query.edit();
        query.assign(QStringLiteral("color"), value < 0 ? QVariant() : QVariant(value));
        query.post();
        std::printf("%d %d\n", row, value);
        std::fflush(stdout);
    }
}
