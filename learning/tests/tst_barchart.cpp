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
        const auto charts = chartModule(moduleDirectory());
        QWidget* chart = makeBarChart(answersChart(), *charts, &parent);
        QVERIFY(libraryMapped(QStringLiteral("libkzw_charts.so")));
        QVERIFY2(chart->inherits("QChartView"), chart->metaObject()->className());
        QCOMPARE(chart->parent(), &parent);
        QCOMPARE(chart->objectName(), QStringLiteral("chartanswers"));
        QCOMPARE(chart->accessibleName(), QStringLiteral("每天的作答次数"));
        QCOMPARE(chart->accessibleDescription(), QStringLiteral("每天的数字见下方表格"));
    }

    // Without a usable module the feature is off and says why, naming the module: none there, one of
    // another build, one from before builds recorded their interface.
    void labelWithoutAUsableModule_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no module") << QString() << "无法载入";
        QTest::newRow("a module of another build") << "otherbuild"
                                                   << "0.9-0000000000000000";
        QTest::newRow("a module without its interface") << "unversioned"
                                                        << "未标明版本";
    }
    void labelWithoutAUsableModule() {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        QTemporaryDir empty;
        const auto charts =
            chartModule(folder.isEmpty() ? empty.path() : QStringLiteral(KZW_FOREIGN_MODULES "/") + folder);
        QWidget parent;
        auto* label = qobject_cast<QLabel*>(makeBarChart(answersChart(), *charts, &parent));
        QVERIFY(label);
        QVERIFY2(label->text().contains(reason), qPrintable(label->text()));
        if (!folder.isEmpty())
            QVERIFY2(label->text().contains(QLatin1String(programModuleInterface())),
                     qPrintable(label->text()));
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
