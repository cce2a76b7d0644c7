/*
 * Turns a word's field values into page texts through fieldText, testing the word for null first
 * so that it is flagged instead of throwing.
 */
#include "vocabulary/wordentry.h"

namespace kzw {

WordText wordText(const WordEntry& entry) {
    WordText text;
    text.gloss = fieldText(entry.details, QStringLiteral("details"));
    text.webDetails = fieldText(entry.webdetails, QStringLiteral("webdetails"));
    text.wordMissing = entry.word.value.isNull();
    if (!text.wordMissing)
        text.word = fieldText(entry.word, QStringLiteral("word"));
    return text;
}

} // namespace kzw
