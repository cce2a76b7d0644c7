// Writes levels into a vocabulary file row after row, forever, printing "<row> <value>" after each
// write has returned. Tests kill it at random moments.
#include "vocabulary/store.h"
#include "vocabulary/sqlite.h"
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
    const int values[] = {255, 7829503, 13158655, -1};
    for (long i = 0;; ++i) {
        const int row = int(i % query.rowCount());
        const int value = values[i % 4];
        query.setCurrentRow(row);
        query.edit();
        query.assign(QStringLiteral("color"), value < 0 ? QVariant() : QVariant(value));
        query.post();
        std::printf("%d %d\n", row, value);
        std::fflush(stdout);
    }
}
