// "学习计划" from the main window: the open book's plan, its forecast as words and a chart that a
// screen reader reaches by walking down from the dialog, a warning when the minutes do not
// suffice; once accepted, today's round follows the plan and the footer says so.
#include "learning/learningcontroller.h"
#include "learning/plandialog.h"
#include "shell/mainwindow.h"
#include "testsupport/accessibletree.h"
#include "testsupport/fixtures.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/webtestmain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

class TestPlanWindow : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QList<WordRow> rows;
        for (int i = 0; i < 60; ++i)
            rows << word(QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')));
        writeStores(m_dir->path(), rows);
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_window = &m_fixture->start();
        QVERIFY(m_fixture->show());
    }
    void cleanup() {
        m_fixture.reset();
        m_dir.reset();
    }

    // An exam in 30 days: 60 words over the 16 days before the last two weeks, 4 a day.
    void aPlanToAnExam() {
        QString summary;
        QStringList walked;
        QString chartDescription;
        whenModal(
            [&](QWidget* dialog) {
                auto* plan = qobject_cast<PlanDialog*>(dialog);
                QSignalSpy shown(plan, &PlanDialog::outlookShown);
                dialog->findChild<QRadioButton*>("rbexam")->click();
                dialog->findChild<QDateEdit*>("dtexam")->setDate(QDate::currentDate().addDays(30));
                dialog->findChild<QSpinBox*>("spnplanminutes")->setValue(30);
                QTRY_VERIFY_WITH_TIMEOUT(shown.size() > 0 && dialog->findChild<QLabel*>("lblplansummary")->text().contains("4 个"), 10000);
                summary = dialog->findChild<QLabel*>("lblplansummary")->text();
                QVERIFY(!dialog->findChild<QLabel*>("lblplanwarning")->isVisible());
                walked = namesBelow(QAccessible::queryAccessibleInterface(dialog));
                if (QAccessibleInterface* chart = interfaceNamed(QAccessible::queryAccessibleInterface(dialog),
                                                                 QStringLiteral("每天的新词和复习（预测）")))
                    chartDescription = chart->text(QAccessible::Description);
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            },
            QStringLiteral("frmplan"));
        m_window->findChild<QAction*>("actplan")->trigger();
        QVERIFY2(summary.startsWith(QStringLiteral("《六级》还有 60 个新词。每天新词 4 个，预计 ")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("（考前 ")), qPrintable(summary));
        // A screen reader reads the summary, and the chart by its title and description.
        QVERIFY2(walked.contains(summary), qPrintable(walked.join(u'\n')));
        QVERIFY2(walked.contains(QStringLiteral("每天的新词和复习（预测）")), qPrintable(walked.join(u'\n')));
        QCOMPARE(chartDescription, summary);

        auto* footer = m_window->findChild<QLabel*>("lblplan");
        QTRY_COMPARE(footer->text(), QStringLiteral("距考试 30 天 · 今日新词 4 · 复习 0"));
        QVERIFY(footer->isVisible());
        QCOMPARE(learning(*m_window).todayCount(), std::optional(4));
    }

    // Five hundred new words a day in five minutes: the dialog says the minutes do not suffice.
    void minutesThatDoNotSuffice() {
        QString warning;
        whenModal(
            [&](QWidget* dialog) {
                dialog->findChild<QRadioButton*>("rbpace")->click();
                dialog->findChild<QSpinBox*>("spnplannew")->setValue(500);
                dialog->findChild<QSpinBox*>("spnplanminutes")->setValue(5);
                auto* label = dialog->findChild<QLabel*>("lblplanwarning");
                QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 10000);
                warning = label->text();
                QVERIFY(namesBelow(QAccessible::queryAccessibleInterface(dialog)).contains(warning));
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            },
            QStringLiteral("frmplan"));
        m_window->findChild<QAction*>("actplan")->trigger();
        QVERIFY2(warning.contains(QStringLiteral("超过每天可用的 5 分钟")), qPrintable(warning));
        // Cancelled: no plan, no footer.
        QVERIFY(!m_window->findChild<QLabel*>("lblplan")->isVisible());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
    Tfrmmain* m_window = nullptr;
};

KZW_WEB_TEST_MAIN(TestPlanWindow)
#include "tst_planwindow.moc"
