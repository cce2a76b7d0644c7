#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kzw {

// A column value of the current row, with what its declared type says about missing values.
//
// Long-text columns are those declared MEMO or LONGTEXT (the HTML columns `webdetails` and `css` of
// the shipped data). They never report null: a missing value reads as empty text. Every other column
// is strict: reading a null as text fails.
struct FieldValue {
    QVariant value;
    bool longText = false;

    bool isNull() const { return value.isNull() && !longText; }
};

// Whether a declared column type (as written in CREATE TABLE) is a long-text type.
bool isLongTextType(const QString& declaredType);

// Builds the value of a column, folding a missing long-text value into empty text.
FieldValue makeFieldValue(const QVariant& raw, const QString& declaredType);
FieldValue makeFieldValue(const QVariant& raw, bool longText);

// Position of `column` in a result's column names, compared without letter case; -1 if absent.
int columnPosition(const QStringList& columns, const QString& column);

// The strict text conversion: throws StoreError for a null in a column that is not long text.
QString fieldText(const FieldValue& field, const QString& column);
// The failure of reading a null in `column` as text.
QString nullTextMessage(const QString& column);

} // namespace kzw
