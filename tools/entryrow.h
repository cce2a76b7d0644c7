#pragma once

#include "pages/wordpage.h"

#include <QString>

namespace kzw::tools {

struct EcdictEntry;

using pages::AuthoringPrefix;

// The upper-case initial letter of a word (its letter group).
QString kindOf(const QString& word);

// The Chinese gloss: the translation with its lines separated by CR LF.
QString glossOf(const EcdictEntry& entry);

// The HTML fragment of a word's definition page: phonetic, English definitions, word forms, exam
// tags, Collins stars and the Oxford 3000 mark. Local resources are referred to via AuthoringPrefix.
QString webDetailsOf(const EcdictEntry& entry);

// The HTML page template stored in the settings file (UTF-8, declares its charset; holds the
// placeholder "wordcontent" exactly once).
QString pageTemplate();

} // namespace kzw::tools
