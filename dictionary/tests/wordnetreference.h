#pragma once

#include "dictionary/wordforms.h"

namespace kzw {

// WordNet 3.0's own library (morphstr), for verbs, nouns, adjectives and adverbs in that order: the
// reference the look-up's morphology is checked against. WordNet's data is read at the first call;
// the library keeps state of its own, so one thread only.
class WordNetMorphology final : public Morphology {
public:
    QStringList baseForms(const QString& word) override;

private:
    bool m_ready = false;
    bool m_failed = false;
};

} // namespace kzw
