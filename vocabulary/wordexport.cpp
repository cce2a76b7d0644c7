#include "vocabulary/wordexport.h"

#include "common/backgroundtask.h"
#include "common/text.h"
#include "vocabulary/fieldvalue.h"
#include "vocabulary/levels.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordquery.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringEncoder>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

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

// What differs between the kinds of file: the columns read per row (first the word and the gloss,
// read as text, then any others), the header, the encoding and each row's text, appended to the text
// so far.
struct FileKind {
    QStringList columns;
    QString header;
    const char* encoding;
    void (*appendRow)(QString& text, const QString& word, const QString& gloss, const QVariant* others);
};
constexpr int TextColumns = 2;

FileKind fileKind(ExportFormat format) {
    switch (format) {
    case ExportFormat::Anki:
        return {{QStringLiteral("word"), QStringLiteral("details"), QStringLiteral("color")},
                AnkiHeader,
                "UTF-8",
                [](QString& text, const QString& word, const QString& gloss, const QVariant* others) {
                    text += ankiRowText(word, gloss, others[0]);
                }};
    case ExportFormat::Tsv:
        return {{QStringLiteral("word"), QStringLiteral("details")},
                QString(),
                "UTF-8",
                [](QString& text, const QString& word, const QString& gloss, const QVariant*) {
                    text += tsvRowText(word, gloss);
                }};
    case ExportFormat::Text:
        break;
    }
    return {{QStringLiteral("word"), QStringLiteral("details")},
            QString(),
            "GB18030",
            [](QString& text, const QString& word, const QString& gloss, const QVariant*) {
                // rowText's layout, appended piece by piece: the commonest export makes no row string.
                text += word;
                text += LineEnd;
                text += gloss;
                text += LineEnd;
                text += LineEnd;
            }};
}

// A block of rows as the store holds them, in list order: the UTF-8 bytes of each row's word and gloss
// one after another, and the row's other values. Reading a block costs the store's work and a copy;
// turning it into text is left to the writer's thread.
struct RawBlock {
    QByteArray bytes;
    std::vector<qsizetype> textEnds; // per row, where its word and where its gloss end in `bytes`
    std::vector<QVariant> others;    // per row, the values of the columns after the gloss
};

// Where reading a block failed: the row's offset in the block (-1 for none) and the column.
struct BlockFailure {
    int offset = -1;
    QString column;
};

// Reads `count` rows from `first` into a block. A null word or gloss (unless its column is long text,
// which reads as empty) fails at the first such row in list order.
BlockFailure readBlock(const WordQuery& query, int first, int count, const QStringList& columns,
                       RawBlock& block) {
    bool longText[TextColumns];
    for (int i = 0; i < TextColumns; ++i)
        longText[i] = query.isLongText(columns[i]);
    const int otherCount = int(columns.size()) - TextColumns;
    // Rows may arrive out of list order: each is copied where it arrives and found by its offset.
    std::vector<qsizetype> rowEnds(static_cast<size_t>(count) * TextColumns);
    std::vector<qsizetype> rowBegins(static_cast<size_t>(count));
    block.others.assign(size_t(count) * size_t(otherCount), QVariant());
    QByteArray arrived;
    BlockFailure failure;
    int next = 0; // the offset that keeps the rows in list order
    bool inOrder = true;
    query.visitBlock(first, count, columns, [&](int offset, const WordQuery::BlockRow& row) {
        inOrder = inOrder && offset == next++;
        rowBegins[size_t(offset)] = arrived.size();
        for (int i = 0; i < TextColumns; ++i) {
            const QByteArrayView text = row.utf8(i);
            if (text.isNull() && !longText[i] && (failure.offset < 0 || offset < failure.offset))
                failure = {offset, columns[i]};
            arrived += text;
            rowEnds[size_t(offset) * TextColumns + i] = arrived.size();
        }
        for (int i = 0; i < otherCount; ++i)
            block.others[size_t(offset) * size_t(otherCount) + size_t(i)] = row.value(TextColumns + i);
    });
    if (inOrder) { // a list in rowid order: as read
        block.bytes = std::move(arrived);
        block.textEnds = std::move(rowEnds);
        return failure;
    }
    block.bytes.clear();
    block.bytes.reserve(arrived.size());
    block.textEnds.resize(size_t(count) * TextColumns);
    for (int row = 0; row < count; ++row) {
        const qsizetype begin = rowBegins[size_t(row)];
        const qsizetype end = rowEnds[size_t(row) * TextColumns + TextColumns - 1];
        const qsizetype shift = block.bytes.size() - begin;
        block.bytes += QByteArrayView(arrived).sliced(begin, end - begin);
        for (int i = 0; i < TextColumns; ++i)
            block.textEnds[size_t(row) * TextColumns + i] = rowEnds[size_t(row) * TextColumns + i] + shift;
    }
    return failure;
}

// The short queue between the reader of the rows and the writer of the file: the reader waits
// while the writer is a few blocks behind, the writer while nothing is queued.
class BlockQueue {
public:
    // Queues a block, waiting for room. False once the writer has given up.
    bool push(RawBlock&& block) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_blocks.size() < MaxQueued || m_abandoned; });
        if (m_abandoned)
            return false;
        m_blocks.push_back(std::move(block));
        m_changed.notify_all();
        return true;
    }
    // The next block; nothing once the queue is closed and empty, or abandoned.
    std::optional<RawBlock> pop() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_blocks.empty() || m_closed || m_abandoned; });
        if (m_abandoned || m_blocks.empty())
            return std::nullopt;
        RawBlock block = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_changed.notify_all();
        return block;
    }
    // No more blocks will come; what is queued is still written.
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // What is queued is dropped, and nothing more is taken.
    void abandon() {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_blocks.clear();
        m_changed.notify_all();
    }

private:
    static constexpr size_t MaxQueued = 8;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RawBlock> m_blocks;
    bool m_closed = false;
    bool m_abandoned = false;
};

// Turns the queued blocks into the file's text, encodes it and writes it, while the caller reads the
// next rows. The file is touched only by this job until it has ended. True when every write
// succeeded; a failed write abandons the queue, so the reader stops at its next block.
bool writeBlocks(BlockQueue& queue, QSaveFile& file, const FileKind& kind) {
    QStringEncoder encoder(kind.encoding);
    // QSaveFile alone may report success on a full disk, so every write is checked.
    const auto write = [&](QString& text) {
        const QByteArray bytes = encoder.encode(text);
        text.clear();
        return file.write(bytes) == bytes.size();
    };
    QString text = kind.header;
    text.reserve(ChunkChars + 4096);
    QString word, gloss;
    while (std::optional<RawBlock> block = queue.pop()) {
        const size_t rows = block->textEnds.size() / TextColumns;
        const size_t otherCount = rows ? block->others.size() / rows : 0;
        qsizetype begin = 0;
        for (size_t row = 0; row < rows; ++row) {
            const qsizetype wordEnd = block->textEnds[row * TextColumns];
            const qsizetype glossEnd = block->textEnds[row * TextColumns + 1];
            assignUtf8(word, QByteArrayView(block->bytes).sliced(begin, wordEnd - begin));
            assignUtf8(gloss, QByteArrayView(block->bytes).sliced(wordEnd, glossEnd - wordEnd));
            kind.appendRow(text, word, gloss, block->others.data() + row * otherCount);
            begin = glossEnd;
        }
        if (text.size() >= ChunkChars && !write(text)) {
            queue.abandon();
            return false;
        }
    }
    return text.isEmpty() || write(text);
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
    BlockQueue queue;
    BackgroundTask<bool> writer;
    writer.start([&](const std::atomic<bool>&) { return writeBlocks(queue, file, kind); });
    // Whatever ends the export early, the writer is let go before it is waited for.
    const auto letGo = qScopeGuard([&] { queue.abandon(); });
    bool written = true;
    for (int first = 0; first < rows && written; first += BlockRows) {
        RawBlock block;
        BlockFailure failure;
        try {
            failure = readBlock(query, first, qMin(BlockRows, rows - first), kind.columns, block);
        } catch (const StoreError& error) {
            failure = {0, QString()};
            result.error = error.message();
        }
        if (failure.offset >= 0) {
            queue.abandon();
            writer.take();
            file.cancelWriting();
            result.lastRow = first + failure.offset;
            if (result.error.isEmpty())
                result.error = nullTextMessage(failure.column);
            return result;
        }
        written = queue.push(std::move(block));
    }
    result.lastRow = rows - 1;
    queue.close();
    written = writer.take() && written && file.flush();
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
