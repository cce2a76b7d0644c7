// The module kzw_charts: the progress window's charts on Qt Charts, loaded when the first is shown.
#include "learning/barchart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

// Builds the bars, then the axes, then the view. Ownership passes upwards as each piece is added:
// sets to the series, series and axes to the chart, chart to the view, view to `parent`.
QChartView* chartView(const kzw::BarChart& wanted, QWidget* parent) {
    auto* series = new QStackedBarSeries;
    int highest = 0;
    // The bars are stacked, so the value axis must fit the tallest column total, not the largest
    // single value. A series shorter than the labels counts as 0 there.
    for (size_t i = 0; i < size_t(wanted.labels.size()); ++i) {
        int total = 0;
        for (const kzw::BarSeries& part : wanted.series)
            total += i < part.values.size() ? part.values[i] : 0;
        highest = std::max(highest, total);
    }
    for (const kzw::BarSeries& part : wanted.series) {
        auto* set = new QBarSet(part.name);
        set->setColor(part.colour);
        for (const int value : part.values)
            set->append(value);
        series->append(set);
    }
    auto* chart = new QChart;
    chart->setTitle(wanted.title);
    chart->addSeries(series);
    auto* daysAxis = new QBarCategoryAxis;
    daysAxis->append(wanted.labels);
    // A month of dates fits only upright.
    if (wanted.labels.size() > 12)
        daysAxis->setLabelsAngle(-90);
    // An axis has to belong to the chart before a series can be attached to it.
    chart->addAxis(daysAxis, Qt::AlignBottom);
    series->attachAxis(daysAxis);
    // Whole numbers only: about five ticks, one apart at least.
    const int step = std::max(1, (highest + 4) / 5);
    auto* counts = new QValueAxis;
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    // The top is rounded up to a whole step: 23 gives step 5 and top 25. With no data the step is
    // 1 and the range 0 to 1, so the axis never collapses.
    counts->setRange(0, std::max(step, (highest + step - 1) / step * step));
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(wanted.objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(wanted.title);
    view->setAccessibleDescription(wanted.description);
    view->setMinimumHeight(wanted.minimumHeight);
    return view;
}

} // namespace

// C linkage keeps the exported name equal to makeBarChartSymbol. The caller casts the resolved
// address, so the signature must stay in step with MakeBarChart by hand.
extern "C" Q_DECL_EXPORT QWidget* kzw_make_bar_chart(const kzw::BarChart& chart, QWidget* parent) {
    return chartView(chart, parent);
}
