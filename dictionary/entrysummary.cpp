#include "dictionary/entrysummary.h"

#include <QRegularExpression>

namespace kzw {

namespace {

// The text of an element's content: tags dropped, entities decoded.
QString plainText(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(tag);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.trimmed();
}

} // namespace

EntrySummary summarize(const BookEntry& entry, int mostExamples) {
    EntrySummary summary;
    summary.word = entry.word;
    summary.gloss = entry.details.toString().replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
    const QString html = entry.webDetails.toString();

    static const QRegularExpression phonetic(QStringLiteral(R"(<span class="kzw-phonetic">([^<]*)</span>)"));
    summary.phonetic = plainText(phonetic.match(html).captured(1));

    static const QRegularExpression tag(QStringLiteral(R"(<span class="kzw-tag">([^<]*)</span>)"));
    for (auto it = tag.globalMatch(html); it.hasNext();)
        summary.tags << plainText(it.next().captured(1));

    static const QRegularExpression examples(
        QStringLiteral(R"(<div class="kzw-examples">.*?<ul>(.*?)</ul>)"));
    static const QRegularExpression item(QStringLiteral(R"(<li>(.*?)</li>)"));
    for (auto block = examples.globalMatch(html);
         block.hasNext() && summary.examples.size() < mostExamples;) {
        const QString items = block.next().captured(1);
        for (auto it = item.globalMatch(items); it.hasNext() && summary.examples.size() < mostExamples;)
            summary.examples << plainText(it.next().captured(1));
    }
    return summary;
}

} // namespace kzw
