#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kzw::tools {

struct EcdictEntry;
struct WordNetIndex;

// The one row of table `cfg`.
struct ProductRecord {
    QString softName;
    QString softShortName;
    QString version;
    QString firstPageUrl;
    QString adUrl;
};

// Sorts entries alphabetically (case-insensitive, then case-sensitive, so the order is total).
void sortAlphabetically(std::vector<EcdictEntry>& entries);

// Writes the vocabulary store (plain SQLite) with one `word` row per entry, in the given order.
// The file is written under a temporary name and moved into place, replacing an older one.
void writeVocabulary(const QString& path, const std::vector<EcdictEntry>& entries);

// One inflected form and the word it is a form of.
struct WordForm {
    QString form;
    QString lemma;
};

// The headword each form a page may show leads to through its base form, as the look-up would
// choose it (baseHeadword) over the dictionary `entries`, the dataset's `forms` and WordNet: for the
// dataset's forms, WordNet's irregular forms and every form WordNet's rules take back to a word the
// dictionary holds, in lower case, for forms that are no entry themselves ("went" → "go"); and apart
// from them, for every entry (as it is spelt) that is also a form of another entry ("better" →
// "good").
struct Readings {
    std::vector<WordForm> forms;
    std::vector<WordForm> entries;
};
Readings formReadings(const std::vector<EcdictEntry>& entries, const std::vector<WordForm>& forms,
                      const WordNetIndex& wordnet);

// Writes the dictionary store: the word rows as writeVocabulary does, and beside them table `forms`
// (form → lemma, for the look-up of inflected words) and table `ranks` (each word's corpus rank, the
// lower the more frequent, for choosing between readings), and WordNet's lemmas (table `wn_lemmas`,
// each with its parts of speech as WordNetPart bits (dictionary/wordnetforms.h)) and exception lists (table
// `wn_exceptions`), for finding base forms, and the readings (table `readings` for the forms that are no
// entry, table `entry_readings` for the entries that are also a form, each form with the row of the
// entry it leads to; see formReadings). Without `readings` the store names none and has no table
// `entry_readings`, like a store from before it: the look-up searches for every entry's other form.
void writeDictionary(const QString& path, const std::vector<EcdictEntry>& entries,
                     const std::vector<WordForm>& forms, const WordNetIndex& wordnet,
                     const std::optional<Readings>& readings = std::nullopt);

// Writes the settings store, keyed with `password`: the page template and the product record.
void writeSettings(const QString& path, const QString& password, const ProductRecord& record,
                   const QString& pageTemplate);

} // namespace kzw::tools
