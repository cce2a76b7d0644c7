/*
 * Builds the word list's select text in two steps: letterStatement gives the base query, and
 * levelStatement narrows it through restricted, carrying the bound parameters along.
 */
#include "vocabulary/wordstatements.h"

namespace kzw {

namespace {

const QString AllColumns = QStringLiteral("select checkbox,color,word,details,webdetails from word");

} // namespace

WordStatement letterStatement(const QString& letter) {
    if (trimControls(letter) == QString::fromUtf16(AllWordsItem))
        return {AllColumns, {}};
    return {AllColumns + QStringLiteral(" where kind=?"), {letter}};
}

namespace {

WordStatement restricted(const WordStatement& current, const QString& condition) {
    const bool hasCondition = current.text.contains(QLatin1String("where"), Qt::CaseSensitive);
    // The conditions hold no ? of their own, so the parameters still line up: a letter statement
    // with level::Any ends in "where kind=? and color is not null".
    return {current.text + (hasCondition ? QStringLiteral(" and ") : QStringLiteral(" where ")) + condition,
            current.parameters};
}

} // namespace

WordStatement levelStatement(const WordStatement& current, int color) {
    // Tested first, since Missed would otherwise become a plain color= comparison.
    if (color == level::Missed)
        return restricted(current, QStringLiteral("word in (select word from temp.missed)"));
    return restricted(current, color != level::Any ? QStringLiteral("color=") + QString::number(color)
                                                   : QStringLiteral("color is not null"));
}

} // namespace kzw
