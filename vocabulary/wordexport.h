#pragma once

#include <QString>

namespace kzw {

class WordQuery;

// The outcome of an export: the row the list ends on, and the failure if there was one.
struct ExportResult {
    bool ok = false;
    int lastRow = -1;     // the row that is current afterwards (the last row, or the failing one)
    QString error;        // the failure's own text when !ok
};

// Writes every row of the open word list, in list order, to `path`: the word, the gloss with its
// own line breaks and an empty line, each line ended by CR LF, as GB18030 bytes (identical to GBK
// for every GBK character) without a byte-order mark.
//
// The file is replaced only when everything was read and written: a null word or gloss stops the
// export at that row, and a write failure (missing folder, full disk) leaves any old file as it was.
ExportResult exportWordList(const WordQuery& query, const QString& path);

// The bytes of one row as they appear in the file (for tests and benchmarks).
QByteArray exportRowBytes(const QString& word, const QString& gloss);

} // namespace kzw
