#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kzw {

struct EntrySummary;

// The small window a looked-up word shows in, beside the word on its page: headword and phonetic,
// exam tags, the Chinese gloss, a few usage examples, the learner's level and next review, a speak
// button and "加入生词本"; or "没有找到" with spelling suggestions. Esc or a click elsewhere closes it.
// It only shows; WordLookupController fills it and answers its buttons.
class WordPopup final : public QFrame {
    Q_OBJECT
public:
    explicit WordPopup(QWidget* parent);

    // Shows an entry. `memory` is the level and review line; `inOwnBook` whether "加入生词本" is done.
    void showEntry(const EntrySummary& summary, const QString& memory, bool inOwnBook, bool canSpeak);
    // Shows that `asked` was not found, with the suggestions to look up instead.
    void showNotFound(const QString& asked, const QStringList& suggestions);
    void setInOwnBook(bool inOwnBook);
    // Places the pop-up below `anchor` (global coordinates), or above it where the screen ends, and
    // shows it.
    void popUpAt(const QRect& anchor);

signals:
    void speakRequested();
    void addRequested();
    void suggestionChosen(const QString& word);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clearSuggestions();

    QLabel* m_word;
    QLabel* m_tags;
    QLabel* m_gloss;
    QLabel* m_examples;
    QLabel* m_memory;
    QLabel* m_notFound;
    QToolButton* m_speak;
    QPushButton* m_ownBook;
    QWidget* m_suggestions;
    QVBoxLayout* m_suggestionList;
};

} // namespace kzw
