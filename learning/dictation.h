#pragma once

#include "vocabulary/levelchange.h"

#include <QString>

#include <vector>

namespace kzw {

// What a typed spelling says about the word.
struct SpellingCheck {
    bool correct = false;
    // One flag per character of the right spelling: true where the typed text differs there (a
    // letter wrong or missing, or extra letters typed right after it).
    std::vector<bool> wrong;

    // "认识" for a match, otherwise "不认识".
    Answer answer() const { return correct ? Answer::Known : Answer::NotKnown; }
};

// Compares `typed` with the right spelling, ignoring letter case and blanks around either. The
// letters are aligned by the fewest edits, so one wrong letter marks one letter.
SpellingCheck checkSpelling(const QString& typed, const QString& word);

// The right spelling as rich text with the wrong letters marked (red and underlined), escaped.
QString markedSpelling(const QString& word, const SpellingCheck& check);

} // namespace kzw
