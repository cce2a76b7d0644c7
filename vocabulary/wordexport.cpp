#include "vocabulary/wordexport.h"

#include "vocabulary/storeerror.h"
#include "vocabulary/wordquery.h"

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

ExportResult exportWordList(const WordQuery& query, const QString& path) {
    ExportResult result;
    const int rows = query.isOpen() ? query.rowCount() : 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.lastRow = rows - 1;
        result.error = QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString());
        return result;
    }
    QStringEncoder encoder("GB18030");
    const QStringList columns = {QStringLiteral("word"), QStringLiteral("details")};
    QString chunk;
    chunk.reserve(ChunkChars + 4096);
    bool written = true;
    for (int first = 0; first < rows && written; first += BlockRows) {
        int row = first;
        try {
            const auto block = query.valuesOfRows(first, BlockRows, columns);
            for (const auto& values : block) {
                chunk += rowText(fieldText(values[0], columns[0]), fieldText(values[1], columns[1]));
                ++row;
            }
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
