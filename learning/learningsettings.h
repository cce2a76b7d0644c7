#pragma once

#include <QString>
#include <QtGlobal>

namespace kzw {

// The learner's own study settings ("学习设置"), kept in an INI file beside the history.
struct LearningSettings {
    static constexpr int DefaultNewPerDay = 20;
    static constexpr int MaxNewPerDay = 500;
    static constexpr int MaxReviewLimit = 9999;

    int newPerDay = DefaultNewPerDay; // new words in today's round
    int reviewLimit = 0;              // reviews in today's round at most (0: no limit)
    qint64 linesAtLastFit = 0;        // the history's last line when the memory model was last fitted

    // The settings file for a history at `progressPath`.
    static QString pathFor(const QString& progressPath);
    // The stored settings; defaults for what is missing or out of range.
    static LearningSettings load(const QString& path);
    // Throws StoreError when the file cannot be written.
    void save(const QString& path) const;
};

} // namespace kzw
