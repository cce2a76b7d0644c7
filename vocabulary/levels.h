#pragma once

#include <QString>
#include <QVariant>

#include <array>

namespace kzw {

// The memory levels, as `color` values (Windows colour numbers: red in the lowest byte).
namespace level {
inline constexpr int One = 255;        // $0000FF
inline constexpr int Two = 7829503;    // $7777FF
inline constexpr int Three = 13158655; // $C8C8FF
inline constexpr int Any = 0;          // filter only: every word that has a level
inline constexpr int Missed = 1;       // filter only: the missed words (错题本); no level's colour
} // namespace level

// One memory level: what the store holds for it and what the learner sees of it.
struct LevelInfo {
    int number;                    // 1, 2 or 3
    int color;                     // the `color` value of its words
    const char16_t* caption;       // "一级重点记忆": filter boxes, the swatch's name, table headers
    const char16_t* shortCaption;  // "一级": chart legends
    const char16_t* command;       // "设置为一级重点": the grid's pop-up menu
    unsigned chartColour;          // 0xRRGGBB for charts; set apart from each other and from
                                   // AnswerColours, also for red-green colour blindness
};

// The three levels, level one first.
const std::array<LevelInfo, 3>& levels();
// The level a `color` value stands for; nullptr for no level (null) and for any other colour.
const LevelInfo* levelOf(const QVariant& color);

// The number of the level a `color` value stands for: 1, 2 or 3; 0 for no level (null) and for a
// colour that is none of the three.
int levelNumber(const QVariant& color);
// The `color` value of level 1, 2 or 3.
int levelColor(int number);
// The level's caption ("一级重点记忆" …), or an empty text for no level or an unknown colour.
QString levelCaption(const QVariant& color);
// The swatch's colour of a `color` value as 0xRRGGBB (the stored number has red in its lowest byte).
unsigned swatchRgb(int color);
// Whether two colour values (null: no level) are the same level.
bool sameLevel(const QVariant& a, const QVariant& b);

// The answers in charts: known, not known (0xRRGGBB), apart from the level colours.
namespace AnswerColours {
inline constexpr unsigned Known = 0x009E73;    // bluish green
inline constexpr unsigned NotKnown = 0xCC79A7; // reddish purple
} // namespace AnswerColours

} // namespace kzw
