/*
 * Marks each raw column value as long text or strict by its declared type, so that fieldText can
 * read a missing long text as empty and throw StoreError for a null in a strict column.
 */
#include "vocabulary/fieldvalue.h"

#include "vocabulary/storeerror.h"

namespace kzw {

bool isLongTextType(const QString& declaredType) {
    // Compare the type name only: "MEMO(100)" is still MEMO.
    const QString name = declaredType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    // The whole name must match: "memo (100)" is cut and trimmed to MEMO, while VARCHAR(20)
    // becomes VARCHAR and stays strict.
    return name == QLatin1String("MEMO") || name == QLatin1String("LONGTEXT");
}

FieldValue makeFieldValue(const QVariant& raw, const QString& declaredType) {
    return makeFieldValue(raw, isLongTextType(declaredType));
}

FieldValue makeFieldValue(const QVariant& raw, bool longText) {
    FieldValue field{raw, longText};
    if (longText && raw.isNull())
        field.value = QString();
    return field;
}

int columnPosition(const QStringList& columns, const QString& column) {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString nullTextMessage(const QString& column) {
    return QStringLiteral("字段“%1”为空，无法读作文本").arg(column);
}

QString fieldText(const FieldValue& field, const QString& column) {
    if (field.value.isNull() && !field.longText)
        throw StoreError(nullTextMessage(column));
    // A null that gets here is long text, for instance in a FieldValue filled in without
    // makeFieldValue.
    if (field.value.isNull())
        return QStringLiteral("");
    return field.value.toString();
}

} // namespace kzw
