#pragma once

#include "dictionary/wordnetforms.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace kzw::tools {

struct EcdictEntry;

// WordNet 3.0's usage examples, by the sense they illustrate. The dataset's English senses are
// WordNet's glosses, so a sense is found by its part of speech and its definition text.
class SenseExamples final {
public:
    // Reads data.noun, data.verb, data.adj and data.adv in `folder` (Debian's wordnet-base puts them
    // in /usr/share/wordnet). Throws std::runtime_error when one cannot be read.
    static SenseExamples read(const QString& folder);

    // Adds one data file line ("offset lex pos count words … | gloss").
    void addDataLine(QStringView line);
    // The examples of the sense with this definition, for a part of speech as the dataset writes it
    // ("n.", "v.", "a.", "s.", "r.", "adv."); empty when WordNet has none or no such sense.
    QStringList of(QStringView partOfSpeech, QStringView definition) const;
    qsizetype senses() const { return m_examples.size(); }

private:
    // Key: WordNet's part-of-speech letter (n, v, a, r; satellites count as a) and the definition.
    QHash<QString, QStringList> m_examples;
};

// What the look-up needs of WordNet to find the base form of an inflected word: every lemma with
// the parts of speech it is listed under, and the exception lists ("went" → "go" as a verb).
struct WordNetIndex {
    struct Exception {
        QString form;
        int part = 0;
        QString base;
    };
    QHash<QString, int> lemmas; // WordNet's spelling: lower case, "_" for blanks
    std::vector<Exception> exceptions;

    // Reads index.{noun,verb,adj,adv} and {noun,verb,adj,adv}.exc in `folder`. Throws
    // std::runtime_error when one cannot be read.
    static WordNetIndex read(const QString& folder);
};

// Fills `entry.examples` with each English sense's examples (see EcdictEntry).
void attachExamples(EcdictEntry& entry, const SenseExamples& examples);

} // namespace kzw::tools
