#include "vocabulary/wordstatements.h"

namespace kzw {

namespace {

const QString AllColumns = QStringLiteral("select checkbox,color,word,details,webdetails from word");

} // namespace

QString trimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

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
