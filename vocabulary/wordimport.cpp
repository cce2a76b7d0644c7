#include "vocabulary/wordimport.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <QStringDecoder>

namespace kzw {

namespace {

QString decoded(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QStringDecoder("GB18030")(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool holdsChinese(const QString& line) {
    return std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() >= 0x3400; });
}

// The first tab-separated field, as Anki quotes it: in double quotes with quotes doubled.
QString firstField(const QString& line) {
    QString field = line.section(QLatin1Char('\t'), 0, 0).trimmed();
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return field;
}

// A line of one's own list may carry its Chinese after the word: "apple 苹果".
QString wordBeforeChinese(const QString& line) {
    const auto chinese = std::find_if(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() >= 0x3400; });
    return line.left(chinese - line.cbegin());
}

} // namespace

QStringList importedWords(const QByteArray& bytes) {
    QStringList lines = decoded(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    QStringList words;
    QSet<QString> seen;
    const auto take = [&](const QString& word) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty() && !seen.contains(trimmed)) {
            seen.insert(trimmed);
            words << trimmed;
        }
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        if (line.contains(QLatin1Char('\t'))) {
            take(firstField(line));
        } else if (line.startsWith(QLatin1Char('#'))) {
            continue; // an Anki header line
        } else if (i + 1 < lines.size() && holdsChinese(lines.at(i + 1)) && !holdsChinese(line)) {
            // A block of the text export: the word, then its gloss up to the empty line.
            take(line);
            while (i + 1 < lines.size() && !lines.at(i + 1).trimmed().isEmpty())
                ++i;
        } else {
            take(wordBeforeChinese(line));
        }
    }
    return words;
}

} // namespace kzw
