#pragma once

#include "pages/wordpage.h"
#include "vocabulary/levelwriter.h"
#include "vocabulary/wordentry.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QShortcut;
class QPushButton;
class QStackedWidget;

namespace kzw {

class ReviewRound;
enum class Answer;

namespace speech {
class Speaker;
}
namespace web {
class HtmlView;
class WebParts;
} // namespace web

// The review round's window (`frmreview`, "复习"). Its card works in one of two ways:
//  - recall: the word large; Space or "显示释义" reveals its gloss and its word page; then "认识"
//    (key 1), "不认识" (2), "模糊" (3) or "简单" (4) answers it and the next card follows;
//  - dictation ("默写"): the gloss, and the word spoken where speech works; the learner types the
//    word and presses Enter. A match is "认识", anything else "不认识" and shows the right spelling
//    with the wrong letters marked; Enter again goes on. What was typed is kept nowhere.
// Esc stops the round; at the end the window shows how many were known and not known, and Esc or
// "关闭" closes it. It drives the round and shows what it says; the round writes.
class ReviewDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Recall, Dictation };

    // `showError` shows a failure's text to the learner (a message box in the program); `speaker`
    // may be null.
    ReviewDialog(ReviewRound& round, web::WebParts& web, pages::WordPageBuilder pages, Mode mode,
                 speech::Speaker* speaker, std::function<void(const QString&)> showError,
                 QWidget* parent = nullptr);
    ~ReviewDialog() override;

    // The card's "加入生词本": whether the learner's own book holds a word, and the adding of a card's
    // word by its row id (true when it is in the book afterwards). Without them the button is hidden.
    struct OwnBook {
        std::function<bool(const QString& word)> holds;
        std::function<bool(qint64 rowId)> add;
    };
    void setOwnBook(OwnBook ownBook);

    void reveal();
    void answer(Answer answer);
    // Dictation: checks the typed spelling and answers by it; after that, goes on to the next card.
    void submitSpelling();
    // Esc and "结束": a running round stops and shows its result; a finished one closes.
    void reject() override;

signals:
    // An answer was written: what the level write did.
    void answered(const kzw::LevelWrite& written);

protected:
    // The window's close button stops the round and closes at once.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildCard();
    QWidget* buildSummary();
    void showCard();
    void showSummary();
    void showPage(const WordEntry& entry);
    // The add button as the current card's word stands in the learner's own book.
    void showOwnBookState(const QString& word);
    // The current card's columns, or nothing once `failed` has been told why they cannot be read.
    std::optional<WordEntry> currentCard(const std::function<void(const QString&)>& failed) const;
    // Records an answer; false when it could not be written (the card stays).
    bool record(Answer answer);

    ReviewRound& m_round;
    web::WebParts& m_web;
    pages::WordPageBuilder m_pages;
    Mode m_mode;
    speech::Speaker* m_speaker;
    std::function<void(const QString&)> m_showError;
    bool m_historyFailureShown = false;
    bool m_spellingShown = false; // dictation: the checked spelling is shown, Enter goes on
    bool m_closing = false;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_word = nullptr;
    QPushButton* m_reveal = nullptr;
    QPlainTextEdit* m_gloss = nullptr;
    web::HtmlView* m_cardPage = nullptr; // none when the web side cannot be used
    QLineEdit* m_spelling = nullptr;
    QLabel* m_verdict = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_addToOwnBook = nullptr;
    OwnBook m_ownBook;
    QWidget* m_answers = nullptr;
    QLabel* m_summary = nullptr;
};

// The result line at the end of a round.
QString reviewSummaryText(int known, int notKnown, bool stoppedEarly);

} // namespace kzw
