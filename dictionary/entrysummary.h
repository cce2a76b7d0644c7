#pragma once

#include "vocabulary/bookentries.h"

#include <QString>
#include <QStringList>

namespace kzw {

// What a short look-up shows of an entry: read from its gloss and its page fragment, the one the
// data builder writes (phonetic, exam tags, the senses' usage examples).
struct EntrySummary {
    QString word;
    QString phonetic; // with its brackets, "[gou]"; empty when the entry has none
    QString gloss;    // one sense per line
    QStringList tags; // the exam tags as the page shows them ("四级", "GRE")
    QStringList examples;
};

// The summary of `entry`, with at most `mostExamples` examples, in the page's order.
EntrySummary summarize(const BookEntry& entry, int mostExamples);

// How `form` relates to the entry `base`, as the base's page lists its word forms:
// "carry 的过去式、过去分词"; "carry 的变化形式" where the page does not list `form`.
QString formRelation(const BookEntry& base, const QString& form);

} // namespace kzw
