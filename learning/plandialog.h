#pragma once

#include "common/backgroundtask.h"
#include "learning/barchart.h"
#include "learning/studyplan.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QDateEdit;
class QLabel;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace kzw {

// "学习计划" (`frmplan`) for the open book: an exam date (`rbexam`, `dtexam`) or a number of new
// words a day (`rbpace`, `spnplannew`), and the minutes a day the learner can give
// (`spnplanminutes`). Below, what that asks: the pace and the day the last new word is met
// (`lblplansummary`), a warning when the minutes do not suffice, with the earliest exam day that
// fits (`lblplanwarning`), and the forecast of new words and reviews as a chart (`chartplan`) whose
// accessible description is the summary. The forecast is made on a worker thread a moment after
// each change.
class PlanDialog final : public QDialog {
    Q_OBJECT
public:
    // `outlook` makes the forecast for a plan; it runs on a worker thread.
    using Outlook = std::function<PlanOutlook(const StudyPlan& plan)>;
    PlanDialog(const StudyPlan& plan, QString bookName, Outlook outlook, ChartModule& charts,
               QWidget* parent = nullptr);
    ~PlanDialog() override;

    // The plan as the dialog shows it.
    StudyPlan plan() const;

signals:
    // The forecast for the plan shown has been drawn (tests wait for it).
    void outlookShown();

private:
    void planChanged();
    void show(const StudyPlan& plan, const PlanOutlook& outlook);

    QString m_bookName;
    Outlook m_outlook;
    ChartModule& m_charts;
    QRadioButton* m_byExam;
    QRadioButton* m_byPace;
    QDateEdit* m_exam;
    QSpinBox* m_pace;
    QSpinBox* m_minutes;
    QLabel* m_summary;
    QLabel* m_warning;
    QVBoxLayout* m_chartArea;
    QWidget* m_chart = nullptr;
    QTimer m_settle; // a moment after the last change
    BackgroundTask<PlanOutlook> m_forecast;
    bool m_again = false; // the plan changed while a forecast ran
};

} // namespace kzw
