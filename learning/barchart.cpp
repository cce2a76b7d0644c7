/*
 * Gets a chart widget from a function resolved by name at run time, so the caller needs no link to
 * the charting library.
 */
#include "learning/barchart.h"

#include "common/modules.h"

#include <QLabel>

namespace kzw {

QWidget* makeBarChart(const BarChart& chart, Module& charts, QWidget* parent) {
    QString error;
    // A null result selects the fallback label, which shows `error` as its %2.
    if (const auto make = reinterpret_cast<MakeBarChart>(charts.resolve(makeBarChartSymbol, &error)))
        return make(chart, parent);
    auto* missing = new QLabel(
        QStringLiteral("“%1”无法显示（%2）。每天的数字见下方表格。").arg(chart.title, error), parent);
    missing->setObjectName(chart.objectName);
    missing->setAccessibleName(chart.title);
    missing->setWordWrap(true);
    missing->setAlignment(Qt::AlignCenter);
    missing->setMinimumHeight(chart.minimumHeight);
    return missing;
}

} // namespace kzw
