#pragma once

#include <QString>

namespace kzw {

class WordQuery;

// The outcome of an export: the row the list ends on, and the failure if there was one.
struct ExportResult {
    bool ok = false;
    int lastRow = -1; // the row that is current afterwards (the last row, or the failing one)
    QString error;    // the failure's own text when !ok
};

// The kinds of export file.
//  - Text: per word the word, the gloss with its own line breaks and an empty line, each line ended
//    by CR LF, as GB18030 bytes (identical to GBK for every GBK character) without a byte-order mark.
//  - Anki: notes for Anki as UTF-8 without a byte-order mark: three "#" header lines that tell Anki
//    the separator, that fields hold HTML and which column holds the tags, then one line per word:
//    the word, a tab, the gloss with its line breaks as <br>, a tab, the level as a tag (level1,
//    level2, level3 or nothing), LF. A field holding a double quote is quoted, quotes doubled.
//  - Tsv: plain tab-separated values as UTF-8 without a byte-order mark, for card programs that take
//    no header lines and spreadsheets: per word the word, a tab, the gloss with its line breaks as
//    <br>, LF. Tabs in a field become blanks; nothing is quoted, since no separator is left in it.
enum class ExportFormat { Text, Anki, Tsv };

// Where an export goes and in which kind of file.
struct ExportTarget {
    QString path;
    ExportFormat format = ExportFormat::Text;
};

// Writes every row of the open word list, in list order, to `path`.
//
// The file is replaced only when everything was read and written: a null word or gloss stops the
// export at that row, and a write failure (missing folder, full disk) leaves any old file as it was.
ExportResult exportWordList(const WordQuery& query, const QString& path,
                            ExportFormat format = ExportFormat::Text);

// The bytes of one row as they appear in a file of each kind (for tests and benchmarks); `color` is
// the row's level value or null.
QByteArray exportRowBytes(const QString& word, const QString& gloss);
QByteArray ankiRowBytes(const QString& word, const QString& gloss, const QVariant& color);
QByteArray tsvRowBytes(const QString& word, const QString& gloss);
// The header lines that open an Anki file.
QByteArray ankiHeaderBytes();

} // namespace kzw
