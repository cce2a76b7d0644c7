#pragma once

#include <QString>

namespace kzw {

// The word query's statement as designed; three blanks after "select".
inline constexpr char16_t DesignWordStatement[] = u"select   * from word";

// The count text under the word column: the decimal row count followed by "个词条".
QString countText(int rows);

} // namespace kzw
