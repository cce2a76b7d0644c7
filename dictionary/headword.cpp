/*
 * Turns a selection into a dictionary entry, or into spelling suggestions when none fits. find
 * reduces the selection to a look-up text, asks the store for the word or its stored reading, and
 * only then works out a base form; the speller comes last. baseHeadword reads the dictionary
 * through the callbacks of BaseLookups, so its choice does not depend on the search. The search
 * keeps references, so the dictionary, morphology and speller must outlive it.
 */
#include "dictionary/headword.h"

#include "dictionary/dictionary.h"
#include "dictionary/entrysummary.h"
#include "dictionary/wordforms.h"

#include <limits>

namespace kzw {

namespace {

constexpr int Suggestions = 5;

} // namespace

HeadwordSearch::HeadwordSearch(const Dictionary& dictionary, Morphology& morphology, Speller& speller)
    : m_dictionary(dictionary)
    , m_morphology(morphology)
    , m_speller(speller) {}

// For "leaves" with the bases leaf (rank 2000) and leave (rank 300), leave replaces leaf.
QString baseHeadword(const QString& word, Morphology& morphology, const BaseLookups& lookups) {
    std::optional<QString> best;
    int bestRank = std::numeric_limits<int>::max();
    for (const QString& base : morphology.baseForms(word)) {
        const std::optional<QString> headword = lookups.headwordOf(base);
        if (!headword)
            continue;
        const int rank = lookups.rankOf(*headword).value_or(std::numeric_limits<int>::max() - 1);
        // A word without a rank counts as the largest int less one, behind real ranks; the strict
        // comparison keeps the earlier of two equals.
        if (!best || rank < bestRank) {
            best = headword;
            bestRank = rank;
        }
    }
    if (best)
        return *best;
    // Also reached when there are bases but none has an entry.
    for (const QString& form : {word, word.toLower()}) {
        if (const std::optional<QString> lemma = lookups.lemmaOf(form)) {
            if (const std::optional<QString> headword = lookups.headwordOf(*lemma))
                return *headword;
        }
    }
    return {};
}

Headword HeadwordSearch::find(const QString& selection) const {
    Headword headword;
    headword.asked = lookupText(selection);
    if (headword.asked.isEmpty())
        return headword;
    const auto sameWord = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // Takes the word and the relation from the entry before moving it away.
    const auto found = [&](BookEntry entry) {
        headword.result = Headword::Result::Found;
        headword.word = entry.word;
        if (!sameWord(entry.word, headword.asked))
            headword.relation = formRelation(entry, headword.asked);
        headword.entry = std::move(entry);
        return headword;
    };
    const BaseLookups lookups{[this](const QString& word) -> std::optional<QString> {
                                  const std::optional<BookEntry> entry = m_dictionary.find(word);
                                  return entry ? std::optional(entry->word) : std::nullopt;
                              },
                              [this](const QString& word) { return m_dictionary.rankOf(word); },
                              [this](const QString& form) { return m_dictionary.lemmaOf(form); }};
    if (std::optional<Dictionary::WordMatch> match = m_dictionary.findWordOrReading(headword.asked)) {
        if (match->ownEntry) {
            // An entry of its own, and perhaps a form of another: the reader may mean either. The
            // data builder found the other; a store that does not say has it searched for here.
            std::optional<BookEntry> baseEntry = std::move(match->alsoFormOf);
            // A store that knows such forms has answered already, so its "none" is final and saves
            // the search.
            if (!baseEntry && !m_dictionary.knowsFormsOfEntries()) {
                const QString base = baseHeadword(headword.asked, m_morphology, lookups);
                // A base that is the entry itself, apart from case, is no second entry.
                if (!base.isEmpty() && !sameWord(base, match->entry.word))
                    baseEntry = m_dictionary.find(base);
            }
            if (baseEntry) {
                // Must be worked out before the entry is moved into the result.
                const QString relation = formRelation(*baseEntry, headword.asked);
                headword.base = Headword::Base{std::move(*baseEntry), relation};
            }
        }
        return found(std::move(match->entry));
    }
    const QString base = baseHeadword(headword.asked, m_morphology, lookups);
    if (std::optional<BookEntry> entry = base.isEmpty() ? std::nullopt : m_dictionary.find(base))
        return found(std::move(*entry));
    headword.result = Headword::Result::NotFound;
    headword.suggestions = m_speller.suggestions(headword.asked, Suggestions);
    return headword;
}

} // namespace kzw
