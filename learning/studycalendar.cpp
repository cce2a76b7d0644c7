/*
 * Paints the answers per day as a grid, one column a week and one row a weekday with Monday on
 * top. The constructor copies the counts and finds the busiest day, and painting only reads them,
 * so later progress needs a new widget.
 */
#include "learning/studycalendar.h"

#include <QPainter>

#include <algorithm>

namespace kzw {

namespace {
constexpr int Cell = 11, Gap = 2;
}

// The first square is a Monday: on a Wednesday, 2 days back reach this week's Monday, then come
// the earlier weeks. Today thus falls in the last column, which ends at today.
StudyCalendar::StudyCalendar(const std::vector<DayProgress>& days, const QDate& today, const QString& description,
                             QWidget* parent)
    : QWidget(parent)
    , m_first(today.addDays(-(today.dayOfWeek() - 1) - 7 * (Weeks - 1)))
    , m_today(today)
    , m_answers(size_t(m_first.daysTo(today) + 1), 0) {
    setObjectName(QStringLiteral("calstudy"));
    setAccessibleName(QStringLiteral("过去一年的学习日历"));
    setAccessibleDescription(description);
    for (const DayProgress& day : days) {
        // Negative for days before the grid; those and days after today are dropped.
        const qint64 at = m_first.daysTo(day.day);
        if (at >= 0 && at < qint64(m_answers.size()))
            m_answers[size_t(at)] = day.known + day.notKnown;
    }
    m_most = m_answers.empty() ? 0 : *std::max_element(m_answers.begin(), m_answers.end());
    setMinimumSize(sizeHint());
}

QSize StudyCalendar::sizeHint() const {
    return {Weeks * (Cell + Gap), 7 * (Cell + Gap)};
}

void StudyCalendar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor none = palette().color(QPalette::Mid).lighter(140);
    const QColor most(0x1b, 0x5e, 0x20);
    for (size_t i = 0; i < m_answers.size(); ++i) {
        // Index 9 is column 1, row 2: the second week's Wednesday, at x 13 and y 26.
        const QRect square(int(i / 7) * (Cell + Gap), int(i % 7) * (Cell + Gap), Cell, Cell);
        QColor colour = none;
        if (m_answers[i] > 0 && m_most > 0) {
            // From a light green for a few answers to the darkest for the busiest day.
            const double share = 0.3 + 0.7 * double(m_answers[i]) / m_most;
            // Mixes white with the darkest green by `share`: 10 answers against a busiest day of
            // 20 give 0.65.
            colour = QColor::fromRgbF(1 - share * (1 - most.redF()), 1 - share * (1 - most.greenF()),
                                      1 - share * (1 - most.blueF()));
        }
        painter.fillRect(square, colour);
        if (m_first.addDays(qint64(i)) == m_today) {
            painter.setPen(palette().color(QPalette::WindowText));
            // An outline is drawn one pixel beyond the rectangle's width and height, so it is
            // shrunk to stay within the square.
            painter.drawRect(square.adjusted(0, 0, -1, -1));
        }
    }
}

} // namespace kzw
