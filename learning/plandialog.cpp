/*
 * Lets the learner edit a study plan and shows a forecast that follows the inputs. A change
 * restarts a short timer, whose end makes planChanged() copy the inputs and hand them to a
 * background task; show() then turns the result into texts and a chart. One forecast runs at a
 * time, and changes made meanwhile are remembered in a flag.
 */
#include "learning/plandialog.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kzw {

namespace {

constexpr int WeeklyFrom = 70; // forecasts longer than this many days are charted a week a bar

// Adds the days up into bars. An outlook of 70 days gives 70 daily bars, while 71 days give 11
// weekly bars, the last one covering a single day.
BarChart forecastChart(const PlanOutlook& outlook, const QString& description) {
    BarChart chart;
    chart.objectName = QStringLiteral("chartplan");
    chart.description = description;
    const bool weekly = int(outlook.days.size()) > WeeklyFrom;
    chart.title = weekly ? QStringLiteral("每周的新词和复习（预测）") : QStringLiteral("每天的新词和复习（预测）");
    BarSeries fresh{QStringLiteral("新词"), QColor(0x2e, 0x7d, 0x32), {}};
    BarSeries reviews{QStringLiteral("复习"), QColor(0x15, 0x65, 0xc0), {}};
    const int step = weekly ? 7 : 1;
    for (size_t d = 0; d < outlook.days.size(); d += size_t(step)) {
        // Summing in double and rounding once per bar keeps small fractions: seven values of 0.4
        // would make 2.8 and show as 3, where rounding each would show 0.
        double n = 0, r = 0;
        for (size_t i = d; i < std::min(outlook.days.size(), d + size_t(step)); ++i) {
            n += outlook.days[i].newWords;
            r += outlook.days[i].reviews;
        }
        // A weekly bar carries the date of its first day.
        chart.labels << outlook.start.addDays(qint64(d)).toString(QStringLiteral("M/d"));
        fresh.values.push_back(qRound(n));
        reviews.values.push_back(qRound(r));
    }
    chart.series = {fresh, reviews};
    return chart;
}

} // namespace

// The plan only seeds the widgets, and plan() reads it back from them. The chart module is kept by
// reference and must outlive the dialog.
PlanDialog::PlanDialog(const StudyPlan& plan, QString bookName, Outlook outlook, ChartModule& charts, QWidget* parent)
    : QDialog(parent)
    , m_bookName(std::move(bookName))
    , m_outlook(std::move(outlook))
    , m_charts(charts) {
    setObjectName(QStringLiteral("frmplan"));
    setWindowTitle(QStringLiteral("学习计划 · ") + m_bookName);
    resize(760, 620);

    m_byExam = new QRadioButton(QStringLiteral("按考试日期："), this);
    m_byExam->setObjectName(QStringLiteral("rbexam"));
    m_exam = new QDateEdit(this);
    m_exam->setObjectName(QStringLiteral("dtexam"));
    m_exam->setAccessibleName(QStringLiteral("考试日期"));
    m_exam->setCalendarPopup(true);
    m_exam->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // Set before the date, so a stored exam day that has already passed is moved up to tomorrow.
    m_exam->setMinimumDate(QDate::currentDate().addDays(1));
    m_exam->setDate(plan.exam.value_or(QDate::currentDate().addMonths(3)));
    m_byPace = new QRadioButton(QStringLiteral("按每天新词数："), this);
    m_byPace->setObjectName(QStringLiteral("rbpace"));
    m_pace = new QSpinBox(this);
    m_pace->setObjectName(QStringLiteral("spnplannew"));
    m_pace->setAccessibleName(QStringLiteral("每天新词数"));
    // The range must come before the value, because a spin box starts with a maximum of 99 and
    // would cut a pace of 200 down to that.
    m_pace->setRange(1, 500);
    m_pace->setSuffix(QStringLiteral(" 个"));
    m_pace->setValue(std::max(1, plan.newPerDay));
    auto* choice = new QButtonGroup(this);
    choice->addButton(m_byExam);
    choice->addButton(m_byPace);
    (plan.exam ? m_byExam : m_byPace)->setChecked(true);
    m_minutes = new QSpinBox(this);
    m_minutes->setObjectName(QStringLiteral("spnplanminutes"));
    m_minutes->setRange(5, 600);
    m_minutes->setSingleStep(5);
    m_minutes->setSuffix(QStringLiteral(" 分钟"));
    m_minutes->setValue(plan.minutesPerDay);
    auto* minutesLabel = new QLabel(QStringLiteral("每天可用时间："), this);
    minutesLabel->setBuddy(m_minutes);

    auto* form = new QFormLayout;
    form->addRow(m_byExam, m_exam);
    form->addRow(m_byPace, m_pace);
    form->addRow(minutesLabel, m_minutes);

    m_summary = new QLabel(QStringLiteral("正在预测…"), this);
    m_summary->setObjectName(QStringLiteral("lblplansummary"));
    m_summary->setWordWrap(true);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("lblplanwarning"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color: #b71c1c;"));
    m_warning->hide();
    auto* lead = new QLabel(QStringLiteral("计划让你在考前 %1 天学完全部新词，留出时间复习；预测按你自己的记忆参数和答题速度计算。")
                                .arg(StudyPlan::LeadDays),
                            this);
    lead->setObjectName(QStringLiteral("lblplanhint"));
    lead->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_chartArea = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lead);
    layout->addWidget(m_summary);
    layout->addWidget(m_warning);
    layout->addLayout(m_chartArea, 1);
    layout->addWidget(buttons);

    // Each start() begins the wait again, so holding down a spin box arrow leads to one forecast,
    // 250 ms after the last step.
    m_settle.setSingleShot(true);
    m_settle.setInterval(250);
    connect(&m_settle, &QTimer::timeout, this, &PlanDialog::planChanged);
    const auto changed = [this] {
        m_exam->setEnabled(m_byExam->isChecked());
        m_pace->setEnabled(m_byPace->isChecked());
        m_settle.start();
    };
    // The two radio buttons exclude each other, so this one's signal covers a switch in either
    // direction.
    connect(m_byExam, &QRadioButton::toggled, this, changed);
    connect(m_exam, &QDateEdit::dateChanged, this, changed);
    connect(m_pace, &QSpinBox::valueChanged, this, changed);
    connect(m_minutes, &QSpinBox::valueChanged, this, changed);
    // The signals were connected after the first values were set, so the enabled states and the
    // first forecast are brought about by hand.
    m_exam->setEnabled(m_byExam->isChecked());
    m_pace->setEnabled(m_byPace->isChecked());
    planChanged();
}

PlanDialog::~PlanDialog() = default;

// The exam date is filled in only when that mode is chosen; the pace is passed on in both modes.
StudyPlan PlanDialog::plan() const {
    StudyPlan plan;
    if (m_byExam->isChecked())
        plan.exam = m_exam->date();
    plan.newPerDay = m_pace->value();
    plan.minutesPerDay = m_minutes->value();
    return plan;
}

// Three changes during one run just set the flag and lead to a single further forecast, made from
// the inputs as they stand by then. The worker gets copies of the function and the plan, so later
// edits don't reach it.
void PlanDialog::planChanged() {
    if (m_forecast.isRunning()) {
        m_again = true;
        return;
    }
    const StudyPlan wanted = plan();
    m_forecast.start([outlook = m_outlook, wanted](const std::atomic<bool>&) { return outlook(wanted); }, this,
                     [this, wanted](const PlanOutlook& outlook) {
                         show(wanted, outlook);
                         // The flag is cleared before the restart, so changes made during the next
                         // run can set it again.
                         if (std::exchange(m_again, false))
                             planChanged();
                     },
                     [this](const QString& reason) {
                         m_summary->setText(QStringLiteral("无法预测：") + reason);
                         m_again = false;
                     });
}

// This name hides QWidget::show(), so the dialog is opened through exec(), open() or a base class
// pointer.
void PlanDialog::show(const StudyPlan& plan, const PlanOutlook& outlook) {
    const QString summary = planSummary(plan, outlook, m_bookName);
    const QString warning = planWarning(plan, outlook);
    m_summary->setText(summary);
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
    // The first call deletes a null pointer, which does nothing. Later calls delete the old chart,
    // which also takes it out of the layout.
    delete m_chart;
    m_chart = makeBarChart(forecastChart(outlook, warning.isEmpty() ? summary : summary + warning), m_charts, this);
    m_chartArea->addWidget(m_chart);
    emit outlookShown();
}

} // namespace kzw
