/*
 * Runs the learner's commands through dialogs and one progress window, and turns the store errors
 * they meet into signals. Today's count is the state they share: countToday builds it from the
 * schedule, the word list and the book's plan, refreshToday keeps it in m_today, and followAnswer
 * adjusts it as a round's dialog reports answers. The end of a round may start a quiet fit of the
 * memory model. The runner's result arrives in fitFinished, which records new weights and has
 * today counted again, since the weights enter that count.
 */
#include "learning/learningcontroller.h"

#include "common/modules.h"
#include "learning/learningsettings.h"
#include "learning/plandialog.h"
#include "learning/progresswindow.h"
#include "learning/reviewdialog.h"
#include "learning/reviewround.h"
#include "learning/schedulestats.h"
#include "learning/settingsdialog.h"
#include "learning/todayqueue.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"

#include <QProgressDialog>
#include <QScopeGuard>

namespace kzw {

// The settings are loaded from m_progressPath, not from the parameter, which has been moved from
// by then. This relies on m_progressPath being declared before m_settings in the class.
LearningController::LearningController(VocabularySession& session, web::WebParts& web,
                                       speech::Speaker* speaker, QString progressPath, QString moduleFolder,
                                       std::function<QDateTime()> clock, std::function<void(QWidget*)> dress,
                                       QWidget* window)
    : QObject(window)
    , m_session(session)
    , m_web(web)
    , m_speaker(speaker)
    , m_progressPath(std::move(progressPath))
    , m_clock(std::move(clock))
    , m_dress(std::move(dress))
    , m_window(window)
    , m_settings(LearningSettings::load(LearningSettings::pathFor(m_progressPath)))
    , m_fit(new MemoryFitRunner(this))
    , m_charts(chartModule(moduleFolder)) {
    // The timer fires once; refreshToday, its slot, arms it again for the next midnight.
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &LearningController::refreshToday);
    connect(m_fit, &MemoryFitRunner::finished, this, &LearningController::fitFinished);
    connect(m_fit, &MemoryFitRunner::failed, this, [this](const QString& reason) {
        if (m_fitDialog)
            m_fitDialog->close();
        emit failed(reason);
    });
    connect(m_fit, &MemoryFitRunner::progressed, this, [this](int done, int total) {
        if (m_fitDialog) {
            m_fitDialog->setMaximum(total);
            m_fitDialog->setValue(done);
        }
    });
}

// Defined here because the header sees ChartModule only as an incomplete type, which the
// unique_ptr could not delete there.
LearningController::~LearningController() = default;

// Blocks in the dialog's own event loop until the round ends, so `round` may live on the caller's
// stack. Answers reach followAnswer while it runs.
void LearningController::runRound(ReviewRound& round, bool dictation) {
    const ProductSettings& product = m_session.settings();
    ReviewDialog dialog(round, m_web, pages::WordPageBuilder(product.pageTemplate, m_session.shelf().programFolder()),
                        dictation ? ReviewDialog::Mode::Dictation : ReviewDialog::Mode::Recall, m_speaker,
                        [this](const QString& text) { emit warned(text); }, m_window);
    connect(&dialog, &ReviewDialog::answered, this, &LearningController::followAnswer);
    dialog.setOwnBook({[this](const QString& word) {
                           try {
                               return m_session.ownBook().holds(word);
                           } catch (const StoreError&) {
                               return false; // adding says what is wrong
                           }
                       },
                       [this](qint64 rowId) {
                           m_session.ownBook().add(rowId);
                           return true;
                       }});
    m_dress(&dialog);
    emit roundRunning(true);
    // Runs on both ways out below. In a written round the guard made later runs first, so the list
    // shows its words again before roundRunning(false) goes out. The StoreError is caught inside
    // because an exception leaving a guard's destructor would end the program.
    const auto ended = qScopeGuard([this] {
        emit roundRunning(false);
        const ProgressLog* log = m_session.history();
        try {
            if (log && log->lastLine() - m_settings.linesAtLastFit >= AnswersBetweenFits)
                startFit(false);
        } catch (const StoreError&) {
            // The history's trouble is said where it is read.
        }
    });
    if (!dictation) {
        dialog.exec();
        return;
    }
    // A written round is not to be answered off the list beside it: the list hides its words
    // until the round ends.
    emit writtenRoundRunning(true);
    const auto showAgain = qScopeGuard([this] { emit writtenRoundRunning(false); });
    dialog.exec();
}

// Reviews the whole list in the order reviewOrder gives, whether or not a word is due. The two
// checks come first, so a round is never built over a closed or empty list.
void LearningController::ReviewClick(bool shuffled, bool dictation) {
    if (!m_session.list().isOpen()) {
        emit failed(noOpenListMessage());
        return;
    }
    if (m_session.list().rowCount() == 0) {
        emit noticed(QStringLiteral("当前列表中没有词汇，无法开始复习。"));
        return;
    }
    ReviewRound round(m_session.levels(), m_session.list(), reviewOrder(m_session.list().rowCount(), shuffled), m_clock);
    runRound(round, dictation);
}

// Besides returning the count, this sets m_planToday, or clears it when the open book has no plan.
// A StoreError goes through to the caller, so both callers catch it. A missing history counts as
// an empty schedule with the default weights.
TodayCount LearningController::countToday() {
    const VocabularyWords words{[this](const QString& word) { return m_session.list().rowIdOfWord(word); },
                                [this](const auto& visit) { m_session.list().forEachWord(visit); }};
    const ProgressLog* history = m_session.history();
    const Schedule schedule = history ? history->schedule() : Schedule{};
    const QDateTime now = m_clock();
    int newPerDay = m_settings.newPerDay;
    m_planToday.reset();
    if (const std::optional<StudyPlan> plan =
            StudyPlan::load(LearningSettings::pathFor(m_progressPath), m_session.shelf().book().id)) {
        int wordsLeft = 0;
        // A word without a schedule entry has yet to be learnt: of 100 words with 30 in the
        // schedule, 70 are left for the plan to spread.
        words.forEach([&](qint64, const QString& word) {
            wordsLeft += schedule.contains(word) ? 0 : 1;
            return true;
        });
        m_planToday = planToday(*plan, wordsLeft, now.date());
        // A plan takes the place of the settings' new words per day; the review limit still comes
        // from the settings.
        newPerDay = m_planToday->newWords;
    }
    const fsrs::Weights w = history ? history->memoryParameters() : fsrs::defaultWeights();
    return TodayCount(schedule, words, newPerDay, now, m_settings.reviewLimit, memoryModelWith(w));
}

// Sends an empty text when there is no plan or no count, which clears a footer left from another
// book.
void LearningController::sayPlan() {
    if (!m_planToday || !m_today) {
        emit planFooterChanged({});
        return;
    }
    const TodayQueue queue = m_today->queue();
    emit planFooterChanged(planFooter(*m_planToday, int(queue.fresh.size()), int(queue.due.size())));
}

void LearningController::followAnswer(const LevelWrite& written) {
    // The count follows from the answer itself; only an answer the history did not take is counted
    // from the history again.
    if (!m_today || !written.schedule) {
        refreshToday();
        return;
    }
    // Adjusting the kept count spares reading the whole history after each answer. The count must
    // be changed before sayPlan, which takes its numbers from m_today's queue.
    m_today->answered(written.change.word, *written.schedule, written.firstAnswer);
    m_todayCount = m_today->size();
    emit todayCountChanged(*m_todayCount);
    sayPlan();
}

// Counts afresh instead of using m_today, so the round holds what is due at this moment. The round
// takes row ids copied from the queue, so later changes to m_today do not alter it.
void LearningController::TodayClick(bool dictation) {
    if (!m_session.list().isOpen()) {
        emit failed(noOpenListMessage());
        return;
    }
    TodayQueue queue;
    try {
        queue = countToday().queue();
    } catch (const StoreError& error) {
        emit failed(error.message());
        return;
    }
    if (queue.size() == 0) {
        emit noticed(QStringLiteral("今天没有需要复习的单词。"));
        // The shown count may still be above zero from an earlier moment, so it is brought into
        // line with the empty queue.
        refreshToday();
        return;
    }
    ReviewRound round(m_session.levels(), m_session.list(), RoundWords{queue.rowIds()}, m_clock);
    runRound(round, dictation);
}

void LearningController::refreshToday() {
    // Armed before any early return, so the count is tried again at midnight even when no list is
    // open or the history cannot be read now.
    scheduleMidnight();
    if (!m_session.list().isOpen())
        return;
    try {
        m_today = countToday();
        m_todayCount = m_today->size();
    } catch (const StoreError& error) {
        // Both go together: with m_today empty, followAnswer falls back to a full count and
        // sayPlan sends no numbers from before the failure.
        m_today.reset();
        m_todayCount.reset();
        // Said once, not after every answer: the count is taken again often.
        if (error.message() != m_todayFailure)
            emit warned(error.message());
        m_todayFailure = error.message();
        return;
    }
    // After a count that worked, the same trouble counts as new and is said again.
    m_todayFailure.clear();
    emit todayCountChanged(*m_todayCount);
    sayPlan();
}

// Ten seconds before midnight the wait is 10,000 + 1,000 = 11,000 ms. The cap is 24 hours and one
// second; on a longer day, when clocks go back, the timer fires early and refreshToday simply sets
// it again.
void LearningController::scheduleMidnight() {
    const QDateTime now = m_clock();
    // A second past midnight, so the new day has begun by every clock.
    m_midnight.start(int(std::min<qint64>(now.msecsTo(nextMidnight(now)) + 1000, 86'401'000)));
}

// Everything is read before the old window is closed, so a failed read leaves that window open.
// One `now` serves all the figures, which keeps them on the same day even if midnight passes
// meanwhile.
void LearningController::ProgressClick() {
    std::vector<DayProgress> days;
    ScheduleView schedule;
    try {
        const ProgressLog* log = m_session.history();
        const std::vector<LevelChange> history = log ? log->history() : std::vector<LevelChange>{};
        const QDateTime now = m_clock();
        days = progressByDay(history, m_session.levels().levelCounts(), now.date());
        schedule.startDay = now.date();
        schedule.duePerDay = duePerDay(log ? log->schedule() : Schedule{}, now, ProgressWindow::ChartDays);
        const fsrs::Weights w = log ? log->memoryParameters() : fsrs::defaultWeights();
        schedule.retention = trueRetention(history, now, ProgressWindow::ChartDays, memoryModelWith(w));
    } catch (const StoreError& error) {
        emit failed(error.message());
        return;
    }
    if (m_progressWindow)
        m_progressWindow->close();
    auto* window = new ProgressWindow(days, schedule, *m_charts, m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_dress(window);
    m_progressWindow = window;
    window->show();
}

void LearningController::SettingsClick() {
    LearningSettingsDialog dialog(m_settings, m_window);
    m_dress(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        dialog.settings().save(LearningSettings::pathFor(m_progressPath));
    } catch (const StoreError& error) {
        emit failed(error.message());
        return;
    }
    // Taken over only once saved, so a failed save leaves the running settings as they were.
    m_settings = dialog.settings();
    refreshToday();
}

void LearningController::PlanClick() {
    if (!m_session.list().isOpen()) {
        emit failed(noOpenListMessage());
        return;
    }
    const QString settingsPath = LearningSettings::pathFor(m_progressPath);
    const QString bookId = m_session.shelf().book().id;
    QStringList words;
    // The words are copied so that the forecast, on its worker thread, does not touch the
    // session's list.
    m_session.list().forEachWord([&words](qint64, const QString& word) {
        words << word;
        return true;
    });
    // The forecast reads the history over a connection of its own, on the dialog's worker thread,
    // once: the dialog runs one forecast at a time, each after the one before has ended.
    const PlanDialog::Outlook outlook = [historyPath = m_progressPath, words, limit = m_settings.reviewLimit,
                                         now = m_clock(), read = std::make_shared<std::optional<PlanInputs>>()](
                                            const StudyPlan& plan) {
        // The holder is shared by every copy of this function, so the inputs read for the first
        // forecast serve the later ones. The word list, limit and time stay as they were when the
        // dialog opened.
        if (!*read)
            *read = planInputs(ProgressLog(historyPath), words, limit, now);
        return planOutlook(plan, (*read)->wordsLeft, now.date(), (*read)->base);
    };
    PlanDialog dialog(StudyPlan::load(settingsPath, bookId).value_or(StudyPlan{}), m_session.bookName(), outlook,
                      *m_charts, m_window);
    m_dress(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        dialog.plan().save(settingsPath, bookId);
    } catch (const StoreError& error) {
        emit failed(error.message());
        return;
    }
    refreshToday();
}

void LearningController::OptimizeClick() {
    if (!m_session.history()) {
        emit noticed(QStringLiteral("没有复习记录，无法优化记忆参数。"));
        return;
    }
    // A quiet fit counts as well, so this command may be turned away though the learner started
    // none.
    if (m_fit->isRunning()) {
        emit noticed(QStringLiteral("记忆参数正在优化，请稍候。"));
        return;
    }
    startFit(true);
}

// Needs a history: both callers check for one first. A quiet fit that cannot read the weights says
// nothing, as the learner did not ask for it.
void LearningController::startFit(bool asked) {
    ProgressLog* log = m_session.history();
    fsrs::Weights current = fsrs::defaultWeights();
    try {
        current = log->memoryParameters();
    } catch (const StoreError& error) {
        if (asked)
            emit failed(error.message());
        return;
    }
    if (!m_fit->start(log->path(), current))
        return;
    if (!asked)
        return;
    // The range 0 to 0 shows a busy bar until the runner's first progress report sets a maximum.
    // Auto-close and auto-reset are off, so reaching the maximum does not end the dialog; the
    // runner's result or failure does.
    auto* dialog = new QProgressDialog(QStringLiteral("正在按你的复习记录优化记忆参数…"), QStringLiteral("取消"), 0, 0, m_window);
    dialog->setObjectName(QStringLiteral("dlgoptimize"));
    dialog->setWindowTitle(QStringLiteral("优化记忆参数"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the window emits canceled just as its button does, so the runner's cancel is also
    // called when fitFinished closes the dialog.
    connect(dialog, &QProgressDialog::canceled, m_fit, &MemoryFitRunner::cancel);
    m_dress(dialog);
    m_fitDialog = dialog;
    dialog->show();
}

void LearningController::fitFinished(const MemoryFit& fit) {
    // Only a fit the learner asked for has a dialog, so its presence tells the two kinds apart. It
    // is read before the dialog is closed.
    const bool asked = !m_fitDialog.isNull();
    if (m_fitDialog)
        m_fitDialog->close();
    ProgressLog* log = m_session.history();
    try {
        if (fit.outcome == MemoryFit::Outcome::Fitted)
            log->recordParameters(fit.w, m_clock());
        // A fit that ran but gave no new weights still moves the mark, so it is not repeated after
        // every round; a cancelled one leaves the mark alone. lastLine is read after the weights
        // are recorded, so it covers whatever that adds.
        if (fit.outcome != MemoryFit::Outcome::Cancelled) {
            m_settings.linesAtLastFit = log->lastLine();
            m_settings.save(LearningSettings::pathFor(m_progressPath));
        }
    } catch (const StoreError& error) {
        emit failed(error.message());
        return;
    }
    if (fit.outcome == MemoryFit::Outcome::Fitted)
        refreshToday();
    // An asked-for fit reports any outcome, a quiet one only new weights.
    if (asked)
        emit noticed(memoryFitText(fit));
    else if (fit.outcome == MemoryFit::Outcome::Fitted)
        emit memoryFitted(memoryFitText(fit));
}

void LearningController::SetCurrentLevel(int row, const QVariant& color) {
    // With no list, or an empty one, there is no word to put on a level.
    if (!m_session.list().isOpen() || row < 0 || row >= m_session.list().rowCount())
        return;
    try {
        // Two kinds of trouble are kept apart: a returned recordFailure is a warning about the
        // history record, while a thrown StoreError means the command itself failed.
        const QString recordFailure =
            m_session.levels().setLevel(m_session.list().rowIdAt(row), color, m_clock()).recordFailure;
        if (!recordFailure.isEmpty())
            emit warned(recordFailure);
    } catch (const StoreError& error) {
        emit failed(error.message());
    }
}

} // namespace kzw
