#include "vocabulary/levels.h"

namespace kzw {

// Chart colours from a palette made to stay apart for the common kinds of colour blindness:
// vermilion, orange and blue for the levels; green and purple for the answers.
const std::array<LevelInfo, 3>& levels() {
    static constexpr std::array<LevelInfo, 3> table{{
        {1, level::One, u"一级重点记忆", u"一级", u"设置为一级重点", 0xD55E00},
        {2, level::Two, u"二级重点记忆", u"二级", u"设置为二级重点", 0xE69F00},
        {3, level::Three, u"三级重点记忆", u"三级", u"设置为三级重点", 0x0072B2},
    }};
    return table;
}

const LevelInfo* levelOf(const QVariant& color) {
    if (color.isNull())
        return nullptr;
    const qlonglong value = color.toLongLong();
    for (const LevelInfo& info : levels()) {
        if (info.color == value)
            return &info;
    }
    return nullptr;
}

int levelNumber(const QVariant& color) {
    const LevelInfo* info = levelOf(color);
    return info ? info->number : 0;
}

int levelColor(int number) {
    Q_ASSERT(number >= 1 && number <= 3);
    return levels()[size_t(number - 1)].color;
}

QString levelCaption(const QVariant& color) {
    const LevelInfo* info = levelOf(color);
    return info ? QString::fromUtf16(info->caption) : QString();
}

unsigned swatchRgb(int color) {
    const auto bits = unsigned(color);
    return ((bits & 0xFF) << 16) | (bits & 0xFF00) | ((bits >> 16) & 0xFF);
}

bool sameLevel(const QVariant& a, const QVariant& b) {
    return a.isNull() ? b.isNull() : !b.isNull() && a.toLongLong() == b.toLongLong();
}

} // namespace kzw
