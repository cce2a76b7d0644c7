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

WordStatement levelStatement(const WordStatement& current, int color) {
    const bool hasCondition = current.text.contains(QLatin1String("where"), Qt::CaseSensitive);
    QString condition = color != level::Any ? QStringLiteral("color=") + QString::number(color)
                                            : QStringLiteral("color is not null");
    return {current.text + (hasCondition ? QStringLiteral(" and ") : QStringLiteral(" where ")) + condition,
            current.parameters};
}

} // namespace kzw
