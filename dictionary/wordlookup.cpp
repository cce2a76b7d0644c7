/*
 * Finds the headword for a selection by running a HeadwordSearch over the dictionary, its WordNet
 * forms and a speller. Given a module directory, the look-up takes its speller from a module;
 * otherwise it uses the one handed in. If the module yields no speller, suggestions are empty.
 */
#include "dictionary/wordlookup.h"

#include "common/modules.h"
#include "dictionary/wordnetforms.h"

namespace kzw {

SpellingModule::SpellingModule(QString moduleDirectory)
    : m_speller(std::make_unique<ModuleObject<Speller>>(std::move(moduleDirectory), QStringLiteral("kzw_spelling"),
                                                        makeSpellerSymbol)) {}

// Defined here because deleting the ModuleObject needs its full type, which the header only
// declares.
SpellingModule::~SpellingModule() = default;

const QString& SpellingModule::failure() const {
    return m_speller->failure();
}

void SpellingModule::prepare() {
    // The speller reads its dictionary once, whichever thread asks first; the others wait for it.
    if (Speller* speller = m_speller->get())
        speller->prepare();
}

QStringList SpellingModule::suggestions(const QString& word, int most) {
    // Covers callers that did not prepare ahead.
    prepare();
    Speller* speller = m_speller->get();
    return speller ? speller->suggestions(word, most) : QStringList();
}

WordLookup::WordLookup(const Dictionary& dictionary, QString moduleDirectory)
    : WordLookup(dictionary, std::make_unique<SpellingModule>(std::move(moduleDirectory))) {}

WordLookup::WordLookup(const Dictionary& dictionary, std::unique_ptr<Speller> speller)
    : m_dictionary(dictionary)
    , m_morphology(std::make_unique<WordNetForms>(dictionary))
    , m_speller(std::move(speller)) {}

WordLookup::~WordLookup() = default;

Headword WordLookup::find(const QString& selection) const {
    return HeadwordSearch(m_dictionary, *m_morphology, *m_speller).find(selection);
}

} // namespace kzw
