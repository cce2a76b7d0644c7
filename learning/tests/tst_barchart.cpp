// The progress window's charts come from the module kzw_charts, loaded with Qt Charts only when the
// first chart is made; without the module a label takes each chart's place and points to the table.
#include "common/modules.h"
#include "learning/barchart.h"
#include "testsupport/mappedlibraries.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using kzw::test::libraryMapped;

namespace {

BarChart answersChart() {
    BarChart chart;
    chart.objectName = QStringLiteral("chartanswers");
    chart.title = QStringLiteral("每天的作答次数");
    chart.description = QStringLiteral("每天的数字见下方表格");
    chart.labels = {QStringLiteral("03-01"), QStringLiteral("03-02")};
    chart.series = {{QStringLiteral("认识"), Qt::darkGreen, {3, 0}}, {QStringLiteral("不认识"), Qt::red, {1, 4}}};
    return chart;
}

} // namespace

class TestBarChart : public QObject {
    Q_OBJECT
private slots:
    void chartFromTheModule() {
        QVERIFY(!libraryMapped(QStringLiteral("libQt6Charts")));
        QWidget parent;
        QWidget* chart = makeBarChart(answersChart(), moduleDirectory(), &parent);
        QVERIFY(libraryMapped(QStringLiteral("libkzw_charts.so")));
        QVERIFY2(chart->inherits("QChartView"), chart->metaObject()->className());
        QCOMPARE(chart->parent(), &parent);
        QCOMPARE(chart->objectName(), QStringLiteral("chartanswers"));
        QCOMPARE(chart->accessibleName(), QStringLiteral("每天的作答次数"));
        QCOMPARE(chart->accessibleDescription(), QStringLiteral("每天的数字见下方表格"));
    }

    void labelWithoutTheModule() {
        QTemporaryDir empty;
        QWidget parent;
        auto* label = qobject_cast<QLabel*>(makeBarChart(answersChart(), empty.path(), &parent));
        QVERIFY(label);
        QCOMPARE(label->parent(), &parent);
        QCOMPARE(label->objectName(), QStringLiteral("chartanswers"));
        QCOMPARE(label->accessibleName(), QStringLiteral("每天的作答次数"));
        QVERIFY2(label->text().startsWith(QStringLiteral("“每天的作答次数”无法显示（")) &&
                     label->text().contains(QLatin1String("kzw_charts")) &&
                     label->text().endsWith(QStringLiteral("每天的数字见下方表格。")),
                 qPrintable(label->text()));
    }
};

QTEST_MAIN(TestBarChart)
#include "tst_barchart.moc"
