/*
 * Reads the display parts of an entry out of its stored HTML page with regular expressions rather
 * than a parser, so the patterns depend on the exact class names and tag layout of the page.
 * summarize collects phonetic, tags and examples; formRelation searches the page's list of word
 * forms. Both pass captured text through plainText before using it as words, and a part the page
 * lacks simply comes out empty or falls back to a general wording.
 */
#include "dictionary/entrysummary.h"

#include <QRegularExpression>

#include <algorithm>

namespace kzw {

namespace {

// The text of an element's content: tags dropped, entities decoded.
QString plainText(const QString& html) {
    // Tags go before the entities are decoded, so an escaped "&lt;b&gt;" survives as the visible
    // text "<b>".
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(tag);
    // "&amp;" must come last: "&amp;lt;" stands for the text "&lt;", and decoding the ampersand
    // first would turn it into "<".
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

    // The dot does not match a line break here, so a block is found only when it runs from the div
    // to "</ul>" on one line.
    static const QRegularExpression examples(
        QStringLiteral(R"(<div class="kzw-examples">.*?<ul>(.*?)</ul>)"));
    static const QRegularExpression item(QStringLiteral(R"(<li>(.*?)</li>)"));
    // Both loops check the limit: with mostExamples 3 and two blocks of two examples, the second
    // block gives only one.
    for (auto block = examples.globalMatch(html);
         block.hasNext() && summary.examples.size() < mostExamples;) {
        const QString items = block.next().captured(1);
        for (auto it = item.globalMatch(items); it.hasNext() && summary.examples.size() < mostExamples;)
            summary.examples << plainText(it.next().captured(1));
    }
    return summary;
}

QString formRelation(const BookEntry& base, const QString& form) {
    static const QRegularExpression forms(QStringLiteral(R"(<ul class="kzw-forms">(.*?)</ul>)"));
    static const QRegularExpression item(QStringLiteral(R"(<li>([^<：]+)：<b>([^<]*)</b></li>)"));
    QStringList kinds;
    const QString list = forms.match(base.webDetails.toString()).captured(1);
    for (auto it = item.globalMatch(list); it.hasNext();) {
        const auto match = it.next();
        // A form may be listed under several kinds, and each kind is taken once however often the
        // page repeats it.
        if (plainText(match.captured(2)).compare(form, Qt::CaseInsensitive) == 0 && !kinds.contains(match.captured(1)))
            kinds << match.captured(1);
    }
    // In the order a grammar lists them, whatever the page's order.
    static const QStringList order{QStringLiteral("过去式"),     QStringLiteral("过去分词"),
                                   QStringLiteral("现在分词"),   QStringLiteral("第三人称单数"),
                                   QStringLiteral("比较级"),     QStringLiteral("最高级"),
                                   QStringLiteral("复数")};
    const auto rank = [](const QString& kind) {
        const qsizetype at = order.indexOf(kind);
        // indexOf gives -1 for an unknown kind, which would sort it first; order.size(), here 7,
        // puts it behind the known ones.
        return at < 0 ? order.size() : at; // a kind not in the list goes last
    };
    // The stable sort keeps unknown kinds, which all rank equal, in page order.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [&rank](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return QStringLiteral("%1 的%2").arg(base.word, kinds.isEmpty() ? QStringLiteral("变化形式") : kinds.join(u'、'));
}

} // namespace kzw
