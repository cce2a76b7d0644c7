#pragma once

#include "learning/schedulestats.h"

#include <QDate>
#include <QWidget>

#include <vector>

namespace kzw {

// The days studied over the last year (`calstudy`): a square a day, weeks as columns from Monday
// down, the darker the more answers that day; today's square is outlined. A screen reader reads
// its accessible name and the description it is given.
class StudyCalendar final : public QWidget {
    Q_OBJECT
public:
    StudyCalendar(const std::vector<DayProgress>& days, const QDate& today, const QString& description,
                  QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int Weeks = 53;
    QDate m_first; // the Monday of the first column
    QDate m_today;
    std::vector<int> m_answers; // per day from m_first on
    int m_most = 0;
};

} // namespace kzw
