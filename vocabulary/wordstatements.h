#pragma once

#include "common/text.h"
#include "vocabulary/levels.h"

#include <QString>
#include <QVariantList>

namespace kzw {

// A word-list statement: its text and the values of its `?` parameters.
struct WordStatement {
    QString text;
    QVariantList parameters;

    friend bool operator==(const WordStatement&, const WordStatement&) = default;
};

// The text of the combo item that selects all words.
inline constexpr char16_t AllWordsItem[] = u"全部词汇";

// The statement for a letter choice: all words when the trimmed text is "全部词汇", otherwise the
// words whose `kind` equals the untrimmed text, which is bound as a parameter (never spliced in).
WordStatement letterStatement(const QString& letter);

// `current` restricted to one level (`color` a level's colour), to every word with a level
// (level::Any) or to the missed words (level::Missed: the words of the connection's table
// temp.missed).
// Appends "and" when `current` already holds "where" (case-sensitive), otherwise "where".
WordStatement levelStatement(const WordStatement& current, int color);

} // namespace kzw
