#include "vocabulary/wordlist.h"

namespace kzw {

QString countText(int rows) {
    return QString::number(rows) + QStringLiteral("个词条");
}

} // namespace kzw
