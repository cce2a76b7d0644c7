#pragma once

// Levels and level changes as the history tests write them down.

#include "vocabulary/levelchange.h"
#include "vocabulary/levels.h"

#include <QDateTime>
#include <QVariant>

namespace kzw::test {

inline const QVariant None;
inline const QVariant One = level::One;
inline const QVariant Two = level::Two;
inline const QVariant Three = level::Three;

inline QString levelName(const QVariant& color) {
    return color.isNull() ? QStringLiteral("none") : QString::number(color.toLongLong());
}

// A recorded answer at noon of a day, so its local day is that day in every time zone offset.
inline LevelChange recorded(const QDate& day, const QVariant& before, const QVariant& after, Answer answer,
                            int minute = 0) {
    return {QDateTime(day, QTime(12, minute)), QStringLiteral("w"), before, after, answer};
}

// A level set through the list's menu, at noon of a day.
inline LevelChange commanded(const QDate& day, const QVariant& before, const QVariant& after,
                             int minute = 0) {
    return {QDateTime(day, QTime(12, minute)),
            QStringLiteral("w"),
            before,
            after,
            Answer::Known,
            LevelSource::Menu};
}

} // namespace kzw::test
