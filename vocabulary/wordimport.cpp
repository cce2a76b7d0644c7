#include "vocabulary/wordimport.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace kzw {

namespace {

// The text of `bytes` as UTF-8 or else GB18030; none when they are neither.
std::optional<QString> decoded(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
        text = gb18030(bytes);
        if (gb18030.hasError())
            return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') || u == 0x7F;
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

QString whyNotText(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return QStringLiteral("它含有空字节，不是文本文件");
    const std::optional<QString> text = decoded(bytes);
    if (!text)
        return QStringLiteral("它既不是 UTF-8 文本，也不是 GB18030（GBK）文本");
    if (std::any_of(text->cbegin(), text->cend(), isControl))
        return QStringLiteral("它含有控制字符，不是文本文件");
    return {};
}

QStringList importedWords(const QByteArray& bytes) {
    if (!whyNotText(bytes).isEmpty())
        return {};
    QStringList lines = decoded(bytes)->split(QLatin1Char('\n'));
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
