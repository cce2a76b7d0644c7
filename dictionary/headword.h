#pragma once

#include "common/text.h"
#include "vocabulary/bookentries.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kzw {

class Dictionary;
class Morphology;
class Speller;

// What a look-up found for a selection.
struct Headword {
    enum class Result {
        Found,    // `entry` is the dictionary's entry, `word` its headword
        NotFound, // no entry; `suggestions` holds up to five spellings
        Refused,  // the selection cannot be a word (see lookupText)
    };
    Result result = Result::Refused;
    QString asked; // the text looked up
    QString word;
    BookEntry entry;
    QStringList suggestions;
    // Where `entry` was reached through a form of it ("went" → go): how the form relates to it
    // ("go 的过去式"). Empty when the word is its own entry.
    QString relation;
    // Where the word is an entry of its own and also a form of another ("carried" of carry, "slimmer"
    // of slim, "better" of good): that other entry, which the reader most likely meant, and how the
    // word relates to it.
    struct Base {
        BookEntry entry;
        QString relation; // "carry 的过去式、过去分词"
    };
    std::optional<Base> base;
};

// What choosing a base form reads of the dictionary: the headword an entry of a word has (the word
// itself, or its lower case), a word's corpus rank, the lemma the dataset names for a form.
struct BaseLookups {
    std::function<std::optional<QString>(const QString& word)> headwordOf;
    std::function<std::optional<int>(const QString& word)> rankOf;
    std::function<std::optional<QString>(const QString& form)> lemmaOf;
};

// The headword of the base form `word` is a form of, or empty: among WordNet's readings that the
// dictionary holds, the most frequent word (a word without a rank last, WordNet's order kept among
// equals); where WordNet has none, the dataset's lemma of the word or of its lower case. The data
// builder stores the result for the forms it knows; the search computes it for the others.
QString baseHeadword(const QString& word, Morphology& morphology, const BaseLookups& lookups);

// Finds the dictionary entry a word of a page stands for, in this order:
//  1. the word itself, then its lower case; where it is also a form of another entry, that entry
//     too (Headword::base, by the same choice as step 2);
//  2. a base form: WordNet's readings where WordNet knows the form, the most frequent of them first;
//     otherwise the lemma the dataset's form data names. The dataset's form data has known errors
//     ("does" → "doe"), so where the two disagree on a form WordNet lists, WordNet's reading wins;
//  3. nothing: up to five spelling suggestions.
// Nothing of the dictionary, WordNet or Hunspell is read before the first look-up.
class HeadwordSearch final {
public:
    HeadwordSearch(const Dictionary& dictionary, Morphology& morphology, Speller& speller);

    Headword find(const QString& selection) const;

private:
    const Dictionary& m_dictionary;
    Morphology& m_morphology;
    Speller& m_speller;
};

} // namespace kzw
