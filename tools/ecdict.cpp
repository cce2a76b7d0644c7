/*
 * Turns the ECDICT CSV into entries and answers questions about them. readEcdictFile loads the
 * whole file, readCsv cuts it into records of byte views, entryFromRecord decodes a record into an
 * EcdictEntry, and the caller receives it by move. The bytes must stay in memory while records are
 * handed out, since unquoted fields point straight into them. The tests on a finished entry decide
 * which stores take it, and under which lemma or rank it counts.
 */
#include "tools/ecdict.h"

#include <algorithm>

#include <QFile>

#include <deque>
#include <stdexcept>

namespace kzw::tools {

qsizetype readCsv(QByteArrayView data, const std::function<void(const std::vector<QByteArrayView>&)>& onRecord) {
    std::vector<QByteArrayView> fields;
    // Unquoted fields are views into `data`; quoted ones are unescaped into their own buffers.
    // A deque keeps earlier buffers in place while later ones are added.
    std::deque<QByteArray> unescaped;
    qsizetype records = 0;
    qsizetype i = 0;
    const qsizetype n = data.size();
    while (i < n) {
        fields.clear();
        // Frees the previous record's quoted fields, so onRecord must copy what it wants to keep.
        unescaped.clear();
        bool endOfRecord = false;
        while (!endOfRecord) {
            // A quote opens a quoted field only as its first byte; in `a"b` it is ordinary text.
            if (i < n && data[i] == '"') {
                QByteArray buffer;
                ++i;
                while (i < n) {
                    const char c = data[i];
                    if (c == '"') {
                        // A doubled quote stands for one, a single one closes the field: `"say
                        // ""hi"""` becomes `say "hi"`. Commas and line breaks before the closing
                        // quote are kept as text.
                        if (i + 1 < n && data[i + 1] == '"') {
                            buffer += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    buffer += c;
                    ++i;
                }
                unescaped.push_back(std::move(buffer));
                fields.push_back(QByteArrayView(unescaped.back()));
                // Anything between the closing quote and the separator is ignored.
                while (i < n && data[i] != ',' && data[i] != '\n')
                    ++i;
            } else {
                const qsizetype start = i;
                while (i < n && data[i] != ',' && data[i] != '\n')
                    ++i;
                qsizetype end = i;
                // Drops the CR of a CR LF line end, which would otherwise cling to the last field.
                if (end > start && data[end - 1] == '\r')
                    --end;
                fields.push_back(data.sliced(start, end - start));
            }
            // The end of the data closes the last record even without a line end. A final line end
            // adds no empty record, because the outer loop then stops.
            if (i >= n || data[i] == '\n')
                endOfRecord = true;
            ++i; // past the separator or the line end
        }
        ++records;
        onRecord(fields);
    }
    return records;
}

namespace {

QString text(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

// A text field with the dataset's escapes turned into what they stand for.
QString escapedText(QByteArrayView bytes) { return unescapeField(text(bytes)); }

} // namespace

// Columns are taken by position, and only the first eleven are read. A shorter record leaves `e`
// untouched.
bool entryFromRecord(const std::vector<QByteArrayView>& f, EcdictEntry& e) {
    if (f.size() < 11)
        return false;
    e.word = text(f[0]);
    e.phonetic = escapedText(f[1]);
    e.definition = escapedText(f[2]);
    e.translation = escapedText(f[3]);
    e.pos = escapedText(f[4]);
    // toInt() gives 0 for empty or non-numeric text, which for the two ranks below means none.
    e.collins = text(f[5]).toInt();
    e.oxford = text(f[6]).trimmed() == QLatin1String("1");
    e.bnc = text(f[8]).toInt();
    e.frq = text(f[9]).toInt();
    e.tag = text(f[7]);
    e.exchange = text(f[10]);
    return true;
}

bool hasTag(const EcdictEntry& entry, QStringView tag) {
    const auto tokens = QStringView(entry.tag).split(u' ', Qt::SkipEmptyParts);
    for (const auto token : tokens) {
        if (token == tag)
            return true;
    }
    return false;
}

QString unescapeField(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            result += c;
            continue;
        }
        switch (text[i + 1].unicode()) {
        case 'n': result += u'\n'; break;
        case 'r': result += u'\r'; break;
        case 't': result += u'\t'; break;
        case '\\': result += u'\\'; break;
        // This `continue` belongs to the for loop and skips the `++i` below, so the next character
        // is read in its own right: a backslash followed by x comes out as both.
        default: result += c; continue; // not an escape: the backslash stands for itself
        }
        ++i;
    }
    // Lines end in CR LF, LF or CR alike; one LF each from here on.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The CR LF pairs have to be gone by now: with lone CRs replaced first, each pair would have
    // become two LFs.
    result.replace(u'\r', u'\n');
    return result;
}

QString expandLineBreaks(const QString& text, QStringView lineBreak) {
    QStringList lines;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines += line.trimmed().toString();
    }
    return lines.join(lineBreak);
}

qsizetype readEcdictFile(const QString& path, const std::function<void(EcdictEntry&&)>& onEntry) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray data = file.readAll();
    bool header = true;
    qsizetype entries = 0;
    readCsv(data, [&](const std::vector<QByteArrayView>& fields) {
        // A file without any record does not reach this check, and the result is then 0 entries.
        if (header) {
            header = false;
            if (fields.empty() || fields[0] != "word")
                throw std::runtime_error("unexpected CSV header in " + path.toStdString());
            return;
        }
        EcdictEntry entry;
        // Records that are too short or have no word are passed over and not counted.
        if (!entryFromRecord(fields, entry) || entry.word.isEmpty())
            return;
        ++entries;
        onEntry(std::move(entry));
    });
    return entries;
}

bool inBook(const EcdictEntry& entry, QStringView book) {
    return book == u"oxford" ? entry.oxford : hasTag(entry, book);
}

bool inDictionary(const EcdictEntry& entry) {
    constexpr int Ranks = 60000;
    // Rank 60000 still counts and 60001 does not; 0 means no rank at all.
    const auto ranked = [](int rank) { return rank > 0 && rank <= Ranks; };
    return !entry.translation.trimmed().isEmpty() &&
           (!entry.tag.trimmed().isEmpty() || entry.oxford || entry.collins > 0 || ranked(entry.bnc) ||
            ranked(entry.frq));
}

QString lemmaOf(const EcdictEntry& entry) {
    // Walks the slash-separated parts and takes the first of type 0: `0:go/1:p` gives `go`.
    for (const QStringView part : QStringView(entry.exchange).split(u'/', Qt::SkipEmptyParts)) {
        if (part.startsWith(u"0:"))
            return part.mid(2).trimmed().toString();
    }
    return {};
}

int rankOf(const EcdictEntry& entry) {
    if (entry.bnc > 0 && entry.frq > 0)
        return std::min(entry.bnc, entry.frq);
    // At most one rank is above 0 here, and max picks it: 0 and 300 give 300. With both present,
    // 1200 and 300 give the better one, 300.
    return std::max(entry.bnc, entry.frq);
}

} // namespace kzw::tools
