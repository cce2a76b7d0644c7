#pragma once

#include <QString>
#include <QStringList>

namespace kzw {

// The base forms an inflected word may have ("went" → "go", "leaves" → "leaf", "leave"), most
// likely reading first; empty when the word is no known form of anything.
class Morphology {
public:
    virtual ~Morphology() = default;
    virtual QStringList baseForms(const QString& word) = 0;
};

// Spelling suggestions for a word that was not found, best first.
class Speller {
public:
    virtual ~Speller() = default;
    // Reads what the suggestions need, so that the first one does not wait for it. May be called
    // from another thread than the suggestions, before them; calling it is never required.
    virtual void prepare() {}
    virtual QStringList suggestions(const QString& word, int most) = 0;
};

// The module kzw_spelling carries Hunspell into the program at the first word not found; it exports
// the speller's factory (the caller owns the speller).
inline constexpr char makeSpellerSymbol[] = "kzw_make_speller";
using MakeSpeller = Speller* (*)();

} // namespace kzw
