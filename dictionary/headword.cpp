#include "dictionary/headword.h"

#include "dictionary/dictionary.h"
#include "dictionary/wordforms.h"

#include <limits>

namespace kzw {

namespace {

constexpr int Suggestions = 5;

bool isLatinLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c.unicode() >= 0xC0 && c.unicode() <= 0x24F && c.isLetter());
}

} // namespace

QString lookupText(const QString& selection) {
    QString text = selection.simplified();
    text.replace(QChar(0x2019), QLatin1Char('\'')); // ’ as in "don’t"
    if (text.isEmpty() || text.size() > LongestLookup)
        return {};
    bool letters = false;
    for (const QChar c : text) {
        if (isLatinLetter(c))
            letters = true;
        else if (c != u'\'' && c != u'-' && c != u'.' && c != u' ')
            return {};
    }
    return letters ? text : QString();
}

HeadwordSearch::HeadwordSearch(const Dictionary& dictionary, Morphology& morphology, Speller& speller)
    : m_dictionary(dictionary)
    , m_morphology(morphology)
    , m_speller(speller) {}

Headword HeadwordSearch::find(const QString& selection) const {
    Headword headword;
    headword.asked = lookupText(selection);
    if (headword.asked.isEmpty())
        return headword;
    const auto found = [&](BookEntry entry) {
        headword.result = Headword::Result::Found;
        headword.word = entry.word;
        headword.entry = std::move(entry);
        return headword;
    };
    if (std::optional<BookEntry> entry = m_dictionary.find(headword.asked))
        return found(std::move(*entry));

    // WordNet's readings that the dictionary holds, the most frequent word first (a word without a
    // rank last, WordNet's order kept among equals).
    std::optional<BookEntry> best;
    int bestRank = std::numeric_limits<int>::max();
    for (const QString& base : m_morphology.baseForms(headword.asked)) {
        std::optional<BookEntry> entry = m_dictionary.find(base);
        if (!entry)
            continue;
        const int rank = m_dictionary.rankOf(entry->word).value_or(std::numeric_limits<int>::max() - 1);
        if (!best || rank < bestRank) {
            best = std::move(entry);
            bestRank = rank;
        }
    }
    if (best)
        return found(std::move(*best));
    for (const QString& form : {headword.asked, headword.asked.toLower()}) {
        if (const std::optional<QString> lemma = m_dictionary.lemmaOf(form)) {
            if (std::optional<BookEntry> entry = m_dictionary.find(*lemma))
                return found(std::move(*entry));
        }
    }
    headword.result = Headword::Result::NotFound;
    headword.suggestions = m_speller.suggestions(headword.asked, Suggestions);
    return headword;
}

} // namespace kzw
