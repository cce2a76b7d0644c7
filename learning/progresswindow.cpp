/*
 * Lays out the learner's past days and the coming reviews side by side, all built once in the
 * constructor. The list of days must run from oldest to newest, since its end serves as the latest
 * day, as the stretch for the charts and as the top of the table. The due counts are put into
 * DayProgress values as well, so the same chart helpers serve both halves.
 */
#include "learning/progresswindow.h"

#include "learning/studycalendar.h"

#include "common/modules.h"
#include "learning/barchart.h"
#include "vocabulary/wordstatements.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace kzw {

namespace {

// Reads one number per day through `value`, so the series has as many entries as there are days
// and lines up with the labels that chartOf() makes from the same days.
BarSeries seriesOf(const QString& name, const QColor& colour, const std::span<const DayProgress> days,
                   int (*value)(const DayProgress&)) {
    BarSeries series{name, colour, {}};
    for (const DayProgress& day : days)
        series.values.push_back(value(day));
    return series;
}

// Name and colour come from the level's own entry, so a change there reaches the chart without an
// edit here.
BarSeries seriesOf(const LevelInfo& info, const std::span<const DayProgress> days,
                   int (*value)(const DayProgress&)) {
    return seriesOf(QString::fromUtf16(info.shortCaption), QColor::fromRgb(info.chartColour), days, value);
}

// One stacked bar chart over the days, with its accessible name.
QWidget* chartOf(ChartModule& charts, const QString& name, const QString& title,
                 const std::span<const DayProgress> days, std::vector<BarSeries> series, QWidget* parent) {
    BarChart chart;
    chart.objectName = name;
    chart.title = title;
    // Both halves of the window place a table under their charts, which is what this text points
    // to.
    chart.description = QStringLiteral("每天的数字见下方表格");
    for (const DayProgress& day : days)
        chart.labels << day.day.toString(QStringLiteral("MM-dd"));
    chart.series = std::move(series);
    return makeBarChart(chart, charts, parent);
}

// Builds the table for the whole list, read backwards: with three days, row 0 takes days[2] and
// row 2 takes days[0].
QTableWidget* tableOf(const std::vector<DayProgress>& days, QWidget* parent) {
    QStringList headers = {QStringLiteral("日期")};
    for (const LevelInfo& info : levels())
        headers << QString::fromUtf16(info.caption);
    headers << QStringLiteral("认识") << QStringLiteral("不认识");
    auto* table = new QTableWidget(int(days.size()), int(headers.size()), parent);
    table->setObjectName(QStringLiteral("tblprogress"));
    table->setAccessibleName(QStringLiteral("每天的学习进度"));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < int(days.size()); ++row) {
        const DayProgress& day = days[days.size() - 1 - size_t(row)]; // newest first
        // The headers follow levels(), but these cells name the three levels one by one. Their
        // number and order must match the headers: date, levels, known, not known.
        const QStringList cells = {day.day.toString(Qt::ISODate),   QString::number(day.levels.one),
                                   QString::number(day.levels.two), QString::number(day.levels.three),
                                   QString::number(day.known),      QString::number(day.notKnown)};
        for (int column = 0; column < int(cells.size()); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, column, item);
        }
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return table;
}

// Lists the days ahead in their own order, nearest first, unlike the table of past days.
QTableWidget* dueTableOf(const std::vector<DayProgress>& ahead, QWidget* parent) {
    auto* table = new QTableWidget(int(ahead.size()), 2, parent);
    table->setObjectName(QStringLiteral("tblschedule"));
    table->setAccessibleName(QStringLiteral("今后每天到期的单词数"));
    table->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("到期单词")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < int(ahead.size()); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(ahead[size_t(row)].day.toString(Qt::ISODate)));
        // In these entries `known` holds the number of words due, as the constructor fills it in.
        auto* count = new QTableWidgetItem(QString::number(ahead[size_t(row)].known));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, 1, count);
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return table;
}

} // namespace

// A day counts as active from its first answer on: days with 3, 0 and 5 answers give 2 active days
// and 8 answers.
QString progressSummaryText(const std::vector<DayProgress>& days) {
    int activeDays = 0;
    int answers = 0;
    for (const DayProgress& day : days) {
        activeDays += (day.known + day.notKnown) > 0 ? 1 : 0;
        answers += day.known + day.notKnown;
    }
    // Covers an empty list as well as days on which nothing was answered.
    if (answers == 0)
        return QStringLiteral("还没有复习记录。复习一轮之后，这里会按天显示进度。");
    return QStringLiteral("%1 天里复习过，共作答 %2 次。").arg(activeDays).arg(answers);
}

// The window keeps no members of its own for the days or the schedule, so newer numbers need a new
// window.
ProgressWindow::ProgressWindow(const std::vector<DayProgress>& days, const ScheduleView& schedule,
                               ChartModule& charts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmprogress"));
    setWindowTitle(QStringLiteral("学习进度"));
    resize(1180, 720);
    // last() requires a count no larger than the span, hence the minimum: 12 days give all 12,
    // while 365 give the final 30. The span points into `days` and copies nothing.
    const std::span<const DayProgress> recent =
        std::span(days).last(std::min(days.size(), size_t(ChartDays)));

    auto* past = new QVBoxLayout;
    auto* summary = new QLabel(progressSummaryText(days), this);
    summary->setObjectName(QStringLiteral("lblprogresssummary"));
    past->addWidget(summary);
    // back() on an empty vector is undefined, so without a history the schedule's start day is
    // used.
    const QDate today = days.empty() ? schedule.startDay : days.back().day;
    const QString streak = streakText(days, today);
    auto* streakLine = new QLabel(streak, this);
    streakLine->setObjectName(QStringLiteral("lblstreak"));
    past->addWidget(streakLine);
    past->addWidget(new StudyCalendar(days, today, streak + QStringLiteral("颜色越深，当天作答越多。"), this));
    // The level entries 0, 1 and 2 are paired by hand with the fields one, two and three, and the
    // two orders must agree. The lambdas capture nothing, which lets them convert to the plain
    // function pointer that seriesOf() takes.
    past->addWidget(
        chartOf(charts, QStringLiteral("chartlevels"), QStringLiteral("每天各级重点记忆的词汇数"), recent,
                {seriesOf(levels()[0], recent, [](const DayProgress& d) { return d.levels.one; }),
                 seriesOf(levels()[1], recent, [](const DayProgress& d) { return d.levels.two; }),
                 seriesOf(levels()[2], recent, [](const DayProgress& d) { return d.levels.three; })},
                this),
        1);
    // The two series are stacked, so a bar's full height is the day's number of answers: 30 known
    // and 10 not known reach 40.
    past->addWidget(chartOf(charts, QStringLiteral("chartanswers"), QStringLiteral("每天的作答次数"), recent,
                            {seriesOf(QStringLiteral("认识"), QColor::fromRgb(AnswerColours::Known), recent,
                                      [](const DayProgress& d) { return d.known; }),
                             seriesOf(QStringLiteral("不认识"), QColor::fromRgb(AnswerColours::NotKnown),
                                      recent, [](const DayProgress& d) { return d.notKnown; })},
                            this),
                    1);
    // Takes the full list, not the shortened stretch that the charts show.
    past->addWidget(tableOf(days, this), 1);

    // The schedule: the days ahead, as counts per day on the same kind of chart.
    std::vector<DayProgress> ahead;
    // The index is the distance in days from startDay: entry 0 is that day itself and entry 6
    // falls six days later. Just the date and `known` are filled in, as the due chart and table
    // read nothing else.
    for (size_t i = 0; i < schedule.duePerDay.size(); ++i) {
        DayProgress day;
        day.day = schedule.startDay.addDays(qint64(i));
        day.known = schedule.duePerDay[i];
        ahead.push_back(day);
    }
    auto* future = new QVBoxLayout;
    auto* retention = new QLabel(retentionText(schedule.retention, ChartDays), this);
    retention->setObjectName(QStringLiteral("lblretention"));
    retention->setWordWrap(true);
    future->addWidget(retention);
    future->addWidget(chartOf(charts, QStringLiteral("chartdue"), QStringLiteral("今后每天到期的单词数"),
                              ahead,
                              {seriesOf(QStringLiteral("到期"), QColor::fromRgb(AnswerColours::Known), ahead,
                                        [](const DayProgress& d) { return d.known; })},
                              this),
                      2);
    future->addWidget(dueTableOf(ahead, this), 1);

    auto* layout = new QHBoxLayout(this);
    // The stretch factors share out the width three to two, so the past gets about 600 of 1000
    // pixels.
    layout->addLayout(past, 3);
    layout->addLayout(future, 2);
}

} // namespace kzw
