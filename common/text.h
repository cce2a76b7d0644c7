#pragma once

#include <QString>

namespace kzw {

// Removes leading and trailing characters with a code of 32 or below (blanks and controls), as the
// letter box and the address box trim what is typed.
inline QString trimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace kzw
