#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace kzw {

template <typename Signature> class ModuleFactory;

// A stacked bar chart over days, as the progress window asks for it: plain data, so the chart itself
// can live in the module kzw_charts (Qt Charts), loaded when the first chart is shown.
struct BarSeries {
    QString name;
    QColor colour;
    std::vector<int> values; // one per label
};

struct BarChart {
    QString objectName;
    QString title;       // shown above the chart, and its accessible name
    QString description; // its accessible description
    QStringList labels;  // one per bar, left to right
    std::vector<BarSeries> series;
    int minimumHeight = 220;
};

// What the module kzw_charts exports: the chart's widget, a child of `parent`.
inline constexpr char makeBarChartSymbol[] = "kzw_make_bar_chart";
using MakeBarChart = QWidget* (*)(const BarChart& chart, QWidget* parent);
// The module's factory, resolved at the first chart (chartModule()).
using ChartModule = ModuleFactory<QWidget*(const BarChart& chart, QWidget* parent)>;
// The module kzw_charts in `directory`.
std::unique_ptr<ChartModule> chartModule(const QString& directory);

// The chart's widget, from the module `charts`. When the module cannot be used, a label in its place
// (same object and accessible name) says so, followed by the chart's description.
QWidget* makeBarChart(const BarChart& chart, ChartModule& charts, QWidget* parent);

} // namespace kzw
