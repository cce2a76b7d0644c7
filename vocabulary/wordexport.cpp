#include "vocabulary/wordexport.h"

#include "vocabulary/storeerror.h"
#include "vocabulary/wordquery.h"
#include "vocabulary/wordstatements.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>

namespace kzw {

namespace {

constexpr qsizetype ChunkChars = 1 << 16;
constexpr int BlockRows = 512;
const QString LineEnd = QStringLiteral("\r\n");

QString rowText(const QString& word, const QString& gloss) {
    return word + LineEnd + gloss + LineEnd + LineEnd;
}

// One field on a tab-separated line: line breaks become <br> and tabs blanks, so every note stays on
// its line with its columns.
QString tsvField(QString text) {
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    text.replace(lineBreak, QStringLiteral("<br>"));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Anki reads a field that starts with a double quote as quoted, so a field holding one is quoted
// and its quotes doubled.
QString ankiField(const QString& text) {
    QString field = tsvField(text);
    if (field.contains(QLatin1Char('"')))
        field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return field;
}

QString levelTag(const QVariant& color) {
    const int number = levelNumber(color);
    return number == 0 ? QString() : QStringLiteral("level%1").arg(number);
}

QString ankiRowText(const QString& word, const QString& gloss, const QVariant& color) {
    return ankiField(word) + QLatin1Char('\t') + ankiField(gloss) + QLatin1Char('\t') + levelTag(color) +
           QLatin1Char('\n');
}

QString tsvRowText(const QString& word, const QString& gloss) {
    return tsvField(word) + QLatin1Char('\t') + tsvField(gloss) + QLatin1Char('\n');
}

const QString AnkiHeader = QStringLiteral("#separator:tab\n#html:true\n#tags column:3\n");

// What differs between the kinds of file: the columns read per row, the row's text (appended to the
// text so far) and the bytes.
struct FileKind {
    QStringList columns;
    QString header;
    const char* encoding;
    void (*appendRow)(QString& text, const std::vector<FieldValue>& values, const QStringList& columns);
};

FileKind fileKind(ExportFormat format) {
    switch (format) {
    case ExportFormat::Anki:
        return {{QStringLiteral("word"), QStringLiteral("details"), QStringLiteral("color")},
                AnkiHeader,
                "UTF-8",
                [](QString& text, const std::vector<FieldValue>& values, const QStringList& columns) {
                    text += ankiRowText(fieldText(values[0], columns[0]), fieldText(values[1], columns[1]),
                                        values[2].value);
                }};
    case ExportFormat::Tsv:
        return {{QStringLiteral("word"), QStringLiteral("details")},
                QString(),
                "UTF-8",
                [](QString& text, const std::vector<FieldValue>& values, const QStringList& columns) {
                    text += tsvRowText(fieldText(values[0], columns[0]), fieldText(values[1], columns[1]));
                }};
    case ExportFormat::Text:
        break;
    }
    return {{QStringLiteral("word"), QStringLiteral("details")},
            QString(),
            "GB18030",
            [](QString& text, const std::vector<FieldValue>& values, const QStringList& columns) {
                // rowText's layout, appended piece by piece: the commonest export makes no row string.
                text += fieldText(values[0], columns[0]);
                text += LineEnd;
                text += fieldText(values[1], columns[1]);
                text += LineEnd;
                text += LineEnd;
            }};
}

// Writes one chunk; QSaveFile alone may report success on a full disk, so every write is checked.
bool writeChunk(QSaveFile& file, QStringEncoder& encoder, QString& chunk) {
    const QByteArray bytes = encoder.encode(chunk);
    chunk.clear();
    return file.write(bytes) == bytes.size();
}

} // namespace

QByteArray exportRowBytes(const QString& word, const QString& gloss) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(rowText(word, gloss));
}

QByteArray ankiRowBytes(const QString& word, const QString& gloss, const QVariant& color) {
    return ankiRowText(word, gloss, color).toUtf8();
}

QByteArray tsvRowBytes(const QString& word, const QString& gloss) {
    return tsvRowText(word, gloss).toUtf8();
}

QByteArray ankiHeaderBytes() {
    return AnkiHeader.toUtf8();
}

ExportResult exportWordList(const WordQuery& query, const QString& path, ExportFormat format) {
    ExportResult result;
    const int rows = query.isOpen() ? query.rowCount() : 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.lastRow = rows - 1;
        result.error = QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString());
        return result;
    }
    const FileKind kind = fileKind(format);
    QStringEncoder encoder(kind.encoding);
    const QStringList& columns = kind.columns;
    QString chunk = kind.header;
    chunk.reserve(ChunkChars + 4096);
    bool written = true;
    for (int first = 0; first < rows && written; first += BlockRows) {
        int row = first;
        try {
            query.visitRows(first, BlockRows, columns, [&](int, const std::vector<FieldValue>& values) {
                kind.appendRow(chunk, values, columns);
                ++row;
            });
        } catch (const StoreError& error) {
            file.cancelWriting();
            result.lastRow = row;
            result.error = error.message();
            return result;
        }
        if (chunk.size() >= ChunkChars)
            written = writeChunk(file, encoder, chunk);
    }
    result.lastRow = rows - 1;
    written = written && (chunk.isEmpty() || writeChunk(file, encoder, chunk)) && file.flush();
    if (!written) {
        result.error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace kzw
