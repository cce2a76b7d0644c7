#pragma once

#include "vocabulary/fieldvalue.h"

namespace kzw {

// The columns of one word row that its definition page shows, read together.
struct WordEntry {
    FieldValue word;
    FieldValue details;    // the gloss
    FieldValue webdetails; // the word's HTML (long text)
};

// A word's texts for its page, with the row's null rules applied.
struct WordText {
    QString word;
    QString gloss;
    QString webDetails;
    // The word itself is null: its page and gloss can be shown, its caption cannot.
    bool wordMissing = false;
};

// The texts of an entry, read before anything is shown. Throws StoreError, naming the column, when
// the gloss or the page is null.
WordText wordText(const WordEntry& entry);

} // namespace kzw
