#pragma once

#include "vocabulary/fieldvalue.h"

namespace kzw {

// The columns of one word row that its definition page shows, read together.
struct WordEntry {
    FieldValue word;
    FieldValue details;    // the gloss
    FieldValue webdetails; // the word's HTML (long text)
};

} // namespace kzw
