#pragma once

namespace kzw {

namespace sql {
class Database;
}

// Creates table `word` with its indexes. Column types decide value reading (see FieldValue):
// `webdetails` is MEMO (long text), every other text column is strict.
void createWordTable(sql::Database& db);

// Creates tables `style` (css MEMO) and `cfg` (strict text settings).
void createSettingsTables(sql::Database& db);

} // namespace kzw
