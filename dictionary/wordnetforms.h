#pragma once

#include "dictionary/wordforms.h"

#include <QList>

#include <functional>
#include <utility>

namespace kzw {

class Dictionary;

// WordNet's parts of speech, one bit each, as the dictionary store keeps them (the data builder
// writes them, the look-up reads them).
enum WordNetPart { WordNetNoun = 1, WordNetVerb = 2, WordNetAdjective = 4, WordNetAdverb = 8 };

// WordNet 3.0's own way of finding base forms ("morphy"), over WordNet's lemmas and exception lists
// as the dictionary store keeps them: for one part of speech, the bases the exception list gives,
// otherwise the first base its detachment rules make that WordNet lists under that part. `parts`
// answers a lemma's parts of speech (WordNet's bits), `exceptions` a form's listed bases.
QStringList morphy(const QString& word, int part, const std::function<int(const QString&)>& parts,
                   const std::function<QStringList(const QString&, int)>& exceptions);

// WordNet's readings of a word: morphy for verbs, nouns, adjectives and adverbs in that order (the
// order a running text needs most: "does" is "do" before it is "doe"), each base once, blanks for
// WordNet's "_". `exceptions` answers all the bases a form is listed with, each with its part.
QStringList wordNetBaseForms(const QString& word, const std::function<int(const QString&)>& parts,
                             const std::function<QList<std::pair<int, QString>>(const QString&)>& exceptions);

// The forms WordNet's detachment rules take back to `lemma` under any of `parts` (WordNet's bits):
// "boxes" and "box" for the noun "box" (a rule's form need not be a real word).
QStringList wordNetInflections(const QString& lemma, int parts);

// The Morphology of the look-up: wordNetBaseForms over WordNet's lemmas and exception lists in the
// dictionary store. Reads the store, nothing else, and that only at the first call.
class WordNetForms final : public Morphology {
public:
    explicit WordNetForms(const Dictionary& dictionary);
    QStringList baseForms(const QString& word) override;

private:
    const Dictionary& m_dictionary;
};

} // namespace kzw
