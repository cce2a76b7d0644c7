#include "learning/learningcontroller.h"

#include "learning/progresswindow.h"
#include "learning/reviewdialog.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/review.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"

namespace kzw {

LearningController::LearningController(VocabularySession& session, pages::WebEnvironment& web,
                                       QString progressPath, std::function<QDateTime()> clock,
                                       std::function<void(QWidget*)> dress, QWidget* window)
    : QObject(window)
    , m_session(session)
    , m_web(web)
    , m_progressPath(std::move(progressPath))
    , m_clock(std::move(clock))
    , m_dress(std::move(dress))
    , m_window(window) {}

void LearningController::ReviewClick(bool shuffled) {
    if (!m_session.isListOpen()) {
        emit failed(noOpenListMessage());
        return;
    }
    if (m_session.rowCount() == 0) {
        emit noticed(QStringLiteral("当前列表中没有词汇，无法开始复习。"));
        return;
    }
    ProgressLog history(m_progressPath);
    ReviewRound round(m_session, &history, reviewOrder(m_session.rowCount(), shuffled), m_clock);
    const ProductSettings& product = m_session.settings();
    ReviewDialog dialog(round, m_web, pages::WordPageBuilder(product.pageTemplate, m_session.programFolder()),
                        [this](const QString& text) { emit warned(text); }, m_window);
    m_dress(&dialog);
    dialog.exec();
}

void LearningController::ProgressClick() {
    std::vector<DayProgress> days;
    try {
        days = progressByDay(ProgressLog(m_progressPath).history(), m_session.levelCounts(), m_clock().date());
    } catch (const StoreError& error) {
        emit failed(error.message());
        return;
    }
    if (m_progressWindow)
        m_progressWindow->close();
    auto* window = new ProgressWindow(days, m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_dress(window);
    m_progressWindow = window;
    window->show();
}

void LearningController::SetCurrentLevel(const QVariant& color) {
    ProgressLog history(m_progressPath);
    try {
        const QString recordFailure = setLevelByCommand(m_session, &history, color, m_clock());
        if (!recordFailure.isEmpty())
            emit warned(recordFailure);
    } catch (const StoreError& error) {
        emit failed(error.message());
    }
}

} // namespace kzw
