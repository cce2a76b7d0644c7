#pragma once

#include "learning/barchart.h"
#include "learning/schedulestats.h"
#include "vocabulary/progresslog.h"

#include <QDialog>

#include <vector>

namespace kzw {

// What the progress window shows of the schedule.
struct ScheduleView {
    QDate startDay;              // today
    std::vector<int> duePerDay;  // words due on each day from today on (today: overdue included)
    Retention retention;         // over the last ChartDays days
};

// The learner's progress (`frmprogress`, "学习进度"): the days studied over the last year as a
// calendar with the current row of days; per day, the words on each level and the answers given,
// as two charts over the last days and as a table of every day, newest first; then
// the schedule: the words due on each of the next days as a chart and a table, and the true
// retention beside the requested one.
class ProgressWindow final : public QDialog {
    Q_OBJECT
public:
    // How many days the charts show; the table shows them all.
    static constexpr int ChartDays = 30;

    // The charts come from the module `charts`.
    ProgressWindow(const std::vector<DayProgress>& days, const ScheduleView& schedule, ChartModule& charts,
                   QWidget* parent = nullptr);
};

// The line above the charts: the days with answers and the answers in all, or that there are none.
QString progressSummaryText(const std::vector<DayProgress>& days);

} // namespace kzw
