/*
 * Turns a word's stored HTML into the bytes of a full page and composes the texts shown around it.
 * WordPageBuilder encodes the program folder once, and page() hands it to BuildWordPage(), which
 * makes two literal replacements before the conversion to UTF-8.
 */
#include "pages/wordpage.h"

#include <QUrl>

namespace kzw::pages {

QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement) {
    // An empty pattern would be found at the same position again and again, and the loop would
    // never end.
    if (pattern.isEmpty())
        return text;
    QString output;
    qsizetype position = 0;
    for (;;) {
        const qsizetype found = text.indexOf(pattern, position, Qt::CaseSensitive);
        if (found < 0) {
            output += QStringView(text).mid(position);
            return output;
        }
        output += QStringView(text).mid(position, found - position);
        output += replacement;
        // Continuing after the match keeps matches apart: "aa" replaced by "b" in "aaa" gives
        // "ba".
        position = found + pattern.size();
    }
}

QString BuildWordPage(const QString& pageTemplate, const QString& webDetails, const QString& programFolder) {
    // The prefix is replaced in the word's HTML before it is inserted, so a prefix in the template
    // itself stays as it is.
    const QString wordHtml = ReplaceAll(webDetails, QString::fromUtf16(AuthoringPrefix), programFolder);
    return ReplaceAll(pageTemplate, QString::fromUtf16(TemplatePlaceholder), wordHtml);
}

QString folderUrlPath(const QString& folder) {
    QString path = folder;
    // The prefix being replaced ends with a slash, so its substitute must too: "/opt/my app"
    // becomes "/opt/my%20app/".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

WordPageBuilder::WordPageBuilder(QString pageTemplate, const QString& programFolder)
    : m_template(std::move(pageTemplate))
    , m_folderUrl(folderUrlPath(programFolder)) {}

QByteArray WordPageBuilder::page(const QString& webDetails) const {
    return BuildWordPage(m_template, webDetails, m_folderUrl).toUtf8();
}

QString WordPageBuilder::glossText(const QString& gloss) {
    return QString(gloss).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString BuildGlossCaption(const QString& word, const QString& softShortName) {
    return QStringLiteral("【") + word + QStringLiteral("】") + softShortName +
           QStringLiteral("需要掌握的词义");
}

QString BuildOwnBookGlossCaption(const QString& word) {
    return QStringLiteral("【") + word + QStringLiteral("】的词义 · 生词本");
}

QString BuildPageTitle(const QString& softName, const QString& softShortName, const QString& bookName,
                       const QString& version) {
    QString title = softName;
    // Replacing an empty string would insert the book name between all the characters of the
    // title.
    if (!softShortName.isEmpty())
        title.replace(softShortName, bookName);
    return title + QLatin1Char(' ') + version;
}

} // namespace kzw::pages
