#pragma once

#include <QString>

namespace kzw::pages {

// The placeholder of the page template.
inline constexpr char16_t TemplatePlaceholder[] = u"wordcontent";
// The authoring prefix through which word pages refer to the files that ship with the program; the
// data builder writes it and the page builder replaces it by the program folder.
inline constexpr char16_t AuthoringPrefix[] = u"E:/bbs/vnx/xcar/";

// Replaces every occurrence of `pattern` (exact, case-sensitive, left to right, not overlapping) by
// `replacement`, inserted literally and never searched again. An empty pattern changes nothing.
QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement);

// The template with every placeholder replaced by the word's HTML, in which every authoring prefix
// is replaced by the program folder (a native path ending with its separator).
QString BuildWordPage(const QString& pageTemplate, const QString& webDetails, const QString& programFolder);

// The folder as the path of a URL, each character that is not plain in a path percent-encoded
// ("#", "?", "%", blanks, non-ASCII as UTF-8), ending with "/": what replaces the authoring prefix.
QString folderUrlPath(const QString& folder);

// The word pages of one vocabulary, as the definition page and the review card show them: the
// template and the program folder are fixed once.
class WordPageBuilder final {
public:
    WordPageBuilder(QString pageTemplate, const QString& programFolder);
    // The page of a word's HTML, as UTF-8.
    QByteArray page(const QString& webDetails) const;
    // A gloss as a text box shows it: its CR LF line breaks as LF.
    static QString glossText(const QString& gloss);

private:
    QString m_template;
    QString m_folderUrl;
};

// "【" + word + "】" + short name + "需要掌握的词义".
QString BuildGlossCaption(const QString& word, const QString& softShortName);
// The caption of a word of the learner's own book, which no exam asks of them: "【abandon】的词义 · 生词本".
QString BuildOwnBookGlossCaption(const QString& word);
// The definition page's title for the open book: the product name and version with the product's
// short name in it made the open book's ("悦词坊英语六级词汇 1.3" → "悦词坊英语四级词汇 1.3").
QString BuildPageTitle(const QString& softName, const QString& softShortName, const QString& bookName,
                       const QString& version);

} // namespace kzw::pages
