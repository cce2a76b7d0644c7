#include "vocabulary/levelchange.h"

#include "vocabulary/levels.h"

namespace kzw {

QVariant levelAfterAnswer(const QVariant& before, Answer answer) {
    if (answer == Answer::NotKnown)
        return level::One;
    const int number = levelNumber(before);
    if (number == 0 || answer == Answer::Hard)
        return before; // no level stays none; a colour we do not know is left alone
    if (answer == Answer::Easy || number == 3)
        return QVariant();
    return levelColor(number + 1);
}

} // namespace kzw
