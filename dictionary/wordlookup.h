#pragma once

#include "dictionary/headword.h"
#include "dictionary/wordforms.h"

#include <QString>

#include <memory>

namespace kzw {

template <typename Interface>
class ModuleObject;

// Hunspell's suggestions from the module kzw_spelling, loaded by prepare() (which a worker thread may
// call ahead) or at the first word that was not found. Without the module there are no suggestions,
// and failure() says why.
class SpellingModule final : public Speller {
public:
    explicit SpellingModule(QString moduleDirectory);
    ~SpellingModule() override;
    SpellingModule(const SpellingModule&) = delete;
    SpellingModule& operator=(const SpellingModule&) = delete;

    void prepare() override;
    QStringList suggestions(const QString& word, int most) override;
    const QString& failure() const;

private:
    std::unique_ptr<ModuleObject<Speller>> m_speller;
};

// The look-up behind a word read on a page: the dictionary store with WordNet's lemmas and
// exceptions in it (WordNetForms), and Hunspell for words not found. Nothing is read or loaded before
// the first look-up. One thread only, but for prepareSpelling().
class WordLookup final {
public:
    // `dictionary` must outlive the look-up.
    WordLookup(const Dictionary& dictionary, QString moduleDirectory);
    // For tests: the look-up over a given speller.
    WordLookup(const Dictionary& dictionary, std::unique_ptr<Speller> speller);
    ~WordLookup();
    WordLookup(const WordLookup&) = delete;
    WordLookup& operator=(const WordLookup&) = delete;

    // See HeadwordSearch::find. Throws StoreError when the dictionary cannot be read.
    Headword find(const QString& selection) const;
    // Loads the spelling suggestions ahead of the first word not found; the one call that may come
    // from another thread (and before any find, or while none runs).
    void prepareSpelling() { m_speller->prepare(); }

private:
    const Dictionary& m_dictionary;
    std::unique_ptr<Morphology> m_morphology;
    std::unique_ptr<Speller> m_speller;
};

} // namespace kzw
