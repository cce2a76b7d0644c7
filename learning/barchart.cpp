/*
 * Gets a chart's widget from the factory in the charts module, or builds a word-wrapped label when
 * there is no factory.
 */
#include "learning/barchart.h"

#include "common/modules.h"

#include <QLabel>

namespace kzw {

std::unique_ptr<ChartModule> chartModule(const QString& directory) {
    return std::make_unique<ChartModule>(directory, QStringLiteral("kzw_charts"), makeBarChartSymbol);
}

QWidget* makeBarChart(const BarChart& chart, ChartModule& charts, QWidget* parent) {
    if (const auto make = charts.get())
        return make(chart, parent);
    // What the chart would have shown is said instead, as its description says it.
    QString text = QStringLiteral("“%1”无法显示（%2）。%3").arg(chart.title, charts.failure(), chart.description);
    // The description may or may not end in a full stop; the text gets one here when it is
    // missing, never a second.
    if (!text.endsWith(u'。'))
        text += u'。';
    auto* missing = new QLabel(text, parent);
    missing->setObjectName(chart.objectName);
    missing->setAccessibleName(chart.title);
    missing->setWordWrap(true);
    missing->setAlignment(Qt::AlignCenter);
    missing->setMinimumHeight(chart.minimumHeight);
    return missing;
}

} // namespace kzw
