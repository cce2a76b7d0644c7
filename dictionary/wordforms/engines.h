#pragma once

#include "dictionary/wordforms.h"

namespace kzw {

// WordNet 3.0's morphology: its exception lists ("went go", "mice mouse") and its detachment rules,
// each base checked against WordNet's index, for verbs, nouns, adjectives and adverbs in that
// order (the order a running text needs most: "does" is "do" before it is "doe"). WordNet's data
// is read at the first call, not before; the library keeps state of its own, so one thread only.
class WordNetMorphology final : public Morphology {
public:
    QStringList baseForms(const QString& word) override;

private:
    bool m_ready = false;
    bool m_failed = false;
};

// Hunspell with the en_US dictionary (/usr/share/hunspell), opened at the first call.
class HunspellSpeller final : public Speller {
public:
    explicit HunspellSpeller(QString dictionaryFolder = QStringLiteral("/usr/share/hunspell"));
    ~HunspellSpeller() override;
    HunspellSpeller(const HunspellSpeller&) = delete;
    HunspellSpeller& operator=(const HunspellSpeller&) = delete;

    QStringList suggestions(const QString& word, int most) override;

private:
    QString m_folder;
    struct Handle;
    Handle* m_handle = nullptr;
    bool m_failed = false;
};

} // namespace kzw
