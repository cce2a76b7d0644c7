#include "dictionary/wordlookup.h"

#include "common/modules.h"
#include "dictionary/wordnetforms.h"

namespace kzw {

struct SpellingModule::Loaded {
    explicit Loaded(const QString& directory)
        : module(directory, QStringLiteral("kzw_spelling")) {}
    Module module; // first: the speller it made goes before it would be unloaded
    std::unique_ptr<Speller> speller;
};

SpellingModule::SpellingModule(QString moduleDirectory)
    : m_directory(std::move(moduleDirectory)) {}

SpellingModule::~SpellingModule() = default;

void SpellingModule::prepare() {
    std::call_once(m_loading, [this] {
        auto loaded = std::make_unique<Loaded>(m_directory);
        if (const auto make =
                reinterpret_cast<MakeSpeller>(loaded->module.resolve(makeSpellerSymbol, &m_failure))) {
            loaded->speller.reset(make());
            loaded->speller->prepare();
            m_loadedSpeller = std::move(loaded);
        }
    });
}

QStringList SpellingModule::suggestions(const QString& word, int most) {
    prepare();
    return m_loadedSpeller ? m_loadedSpeller->speller->suggestions(word, most) : QStringList();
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
