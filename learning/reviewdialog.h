#pragma once

#include "pages/wordpage.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kzw {

class ReviewRound;
enum class Answer;

namespace pages {
class WebBrowser;
class WebEnvironment;
} // namespace pages

// What the card needs to build a word's page, as the definition page builds it.
// The review round's window (`frmreview`, "复习"): a card with the word large; Space or "显示释义"
// reveals its gloss and its word page; then "认识" (key 1) or "不认识" (key 2) answers it and the next
// card follows. Esc stops the round; at the end the window shows how many were known and not known,
// and Esc or "关闭" closes it. It drives the round and shows what it says; the round writes.
class ReviewDialog final : public QDialog {
    Q_OBJECT
public:
    // `showError` shows a failure's text to the learner (a message box in the program).
    ReviewDialog(ReviewRound& round, pages::WebEnvironment& web, pages::WordPageBuilder pages,
                 std::function<void(const QString&)> showError, QWidget* parent = nullptr);
    ~ReviewDialog() override;

    void reveal();
    void answer(Answer answer);
    // Esc and "结束": a running round stops and shows its result; a finished one closes.
    void reject() override;

protected:
    // The window's close button stops the round and closes at once.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildCard();
    QWidget* buildSummary();
    void showCard();
    void showSummary();

    ReviewRound& m_round;
    pages::WebEnvironment& m_web;
    pages::WordPageBuilder m_pages;
    std::function<void(const QString&)> m_showError;
    bool m_historyFailureShown = false;
    bool m_closing = false;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_word = nullptr;
    QPushButton* m_reveal = nullptr;
    QPlainTextEdit* m_gloss = nullptr;
    pages::WebBrowser* m_cardPage = nullptr;
    QPushButton* m_known = nullptr;
    QPushButton* m_notKnown = nullptr;
    QLabel* m_summary = nullptr;
};

// The result line at the end of a round.
QString reviewSummaryText(int known, int notKnown, bool stoppedEarly);

} // namespace kzw
