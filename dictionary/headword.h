#pragma once

#include "vocabulary/bookentries.h"

#include <QString>
#include <QStringList>

namespace kzw {

class Dictionary;
class Morphology;
class Speller;

// The longest selection that is still looked up as a word.
inline constexpr int LongestLookup = 64;

// A selection made into the text to look up: blanks trimmed and inner runs of blanks made one, curly
// apostrophes made straight. Empty when it cannot be a word: nothing but blanks, longer than
// LongestLookup, no Latin letter, or any character other than Latin letters, apostrophes, hyphens,
// periods and blanks (Chinese, digits, markup, characters outside the BMP).
QString lookupText(const QString& selection);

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
};

// Finds the dictionary entry a word of a page stands for, in this order:
//  1. the word itself, then its lower case;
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
