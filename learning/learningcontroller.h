#pragma once

#include "learning/barchart.h"
#include "learning/learningsettings.h"
#include "learning/memoryfitrunner.h"
#include "learning/studyplan.h"
#include "learning/todayqueue.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QProgressDialog;

namespace kzw {

namespace speech {
class Speaker;
}
namespace web {
class WebParts;
}
class ReviewRound;
struct LevelWrite;
class VocabularySession;

// The learning commands over the word list: review rounds (the list's and today's), the progress
// window, the study settings and the list menu's level command, each level change recorded in the
// learner's history at the clock's time. Windows it opens belong to `window` and are dressed by
// `dress` (the frame theme). What goes wrong leaves as a signal with the text to show; nothing is
// thrown.
class LearningController final : public QObject {
    Q_OBJECT
public:
    // `moduleFolder`: where the progress window's charts module is.
    LearningController(VocabularySession& session, web::WebParts& web, speech::Speaker* speaker,
                       QString progressPath, QString moduleFolder, std::function<QDateTime()> clock,
                       std::function<void(QWidget*)> dress, QWidget* window);
    ~LearningController() override;

    // Menu "学习" and the list's "复习": a review round over the list as it is shown (a modal
    // window), recalled or written ("默写"); an empty list says so and starts nothing.
    void ReviewClick(bool shuffled, bool dictation = false);
    // Menu "学习" > "今日复习" and the list's "今日 N": a round over the words due today, then new
    // words; an empty day says so and starts nothing.
    void TodayClick(bool dictation = false);
    // Menu "学习" > "学习进度": the progress window, read afresh from the history and the word list
    // (one at a time: a second replaces the first).
    void ProgressClick();
    // Menu "学习" > "学习设置": the study settings (new words per day).
    void SettingsClick();
    // Menu "学习" > "学习计划": the open book's plan (see PlanDialog); today's round follows it.
    void PlanClick();
    // Menu "学习" > "优化记忆参数": fits the memory model to the learner's answers on a worker
    // thread under a progress dialog with 取消, then says what came of it. The model is also fitted
    // by itself, quietly, after a round once AnswersBetweenFits answers have come since the last fit.
    void OptimizeClick();
    // The list menu's command: the level (null: none) of the word in list row `row` (the grid's
    // current row), written and recorded.
    void SetCurrentLevel(int row, const QVariant& color);

    // How many words today's round holds now (nothing before the first refresh or when the history
    // cannot be read; that is said once through warned, not at every refresh).
    std::optional<int> todayCount() const { return m_todayCount; }
    // Counts today's round again and says so through todayCountChanged. Runs after every answer, at
    // local midnight, and when the settings change.
    void refreshToday();

signals:
    void failed(const QString& text);  // the command did not happen
    void warned(const QString& text);  // it happened, but something around it did not
    void noticed(const QString& text); // nothing to do, and why
    void todayCountChanged(int count);
    // A written round ("默写") began (true) or ended (false): the list must not show its words meanwhile.
    void writtenRoundRunning(bool running);
    // A round (of either kind) began (true) or ended (false).
    void roundRunning(bool running);
    // A fit the program started by itself has come to something (a line for the status bar).
    void memoryFitted(const QString& text);
    // The open book's plan for today (see planFooter), or empty when it has no plan.
    void planFooterChanged(const QString& text);

private:
    // Today's round read afresh from the history and the vocabulary, the open book's plan followed
    // (what it asks of today is kept in m_planToday).
    TodayCount countToday();
    // Says what today holds of the open book's plan.
    void sayPlan();
    // Today's count after an answer of `round`.
    void followAnswer(const LevelWrite& written);
    void runRound(ReviewRound& round, bool dictation);
    // Starts a fit; `asked`: the learner asked for it (a dialog shows it).
    void startFit(bool asked);
    void fitFinished(const MemoryFit& fit);
    void scheduleMidnight();

    VocabularySession& m_session;
    web::WebParts& m_web;
    speech::Speaker* m_speaker;
    QString m_progressPath;
    std::function<QDateTime()> m_clock;
    std::function<void(QWidget*)> m_dress;
    QWidget* m_window;
    QPointer<QWidget> m_progressWindow;
    LearningSettings m_settings; // read once; the settings dialog changes them
    std::optional<TodayCount> m_today; // followed answer by answer between full counts
    std::optional<int> m_todayCount;
    std::optional<PlanToday> m_planToday; // the open book's plan for today, when it has one
    QString m_todayFailure; // what the last count could not read, already said
    QTimer m_midnight;
    MemoryFitRunner* m_fit;
    QPointer<QProgressDialog> m_fitDialog; // while a fit the learner asked for runs
    std::unique_ptr<ChartModule> m_charts; // the progress window's charts, loaded at the first
};

} // namespace kzw
