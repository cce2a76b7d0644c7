#pragma once

#include "vocabulary/progresslog.h"

#include <QDialog>

#include <vector>

namespace kzw {

// The learner's progress (`frmprogress`, "学习进度"): per day, the words on each level and the
// answers given, as two charts over the last days and as a table of every day, newest first.
class ProgressWindow final : public QDialog {
    Q_OBJECT
public:
    // How many days the charts show; the table shows them all.
    static constexpr int ChartDays = 30;

    explicit ProgressWindow(const std::vector<DayProgress>& days, QWidget* parent = nullptr);
};

// The line above the charts: the days with answers and the answers in all, or that there are none.
QString progressSummaryText(const std::vector<DayProgress>& days);

} // namespace kzw
