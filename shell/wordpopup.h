#pragma once

#include "dictionary/entrysummary.h"

#include <QFrame>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kzw {

// What the pop-up shows of a word that was found.
struct PopupContent {
    EntrySummary entry; // the entry shown first: the word's, or the one it is a form of
    QString relation;   // how the word read relates to `entry` ("carried 是 carry 的过去式"); may be empty
    QString memory;     // the learner's level and next review of `entry`
    bool inOwnBook = false;
    bool canSpeak = false;
    // The word's own entry, below `entry`, where the word is an entry of its own as well.
    std::optional<EntrySummary> form;
    bool formInOwnBook = false;
};

// The small window a looked-up word shows in, beside the word on its page: headword and phonetic,
// how the word read relates to it, exam tags, the Chinese gloss, a few usage examples, the learner's
// level and next review, a speak button and "加入生词本"; below it, where the word read is an entry of
// its own too, that entry with a "加入生词本" of its own, each button naming its word. Or "没有找到"
// with spelling suggestions as links. Esc or a click elsewhere closes it. Every text reads at a
// contrast of at least 4.5:1, and what is hidden holds no text. It only shows; WordLookupController
// fills it and answers its buttons.
class WordPopup final : public QFrame {
    Q_OBJECT
public:
    explicit WordPopup(QWidget* parent);

    void showEntry(const PopupContent& content);
    // Shows that `asked` was not found, with the suggestions to look up instead.
    void showNotFound(const QString& asked, const QStringList& suggestions);
    // Whether the first entry (or, with `form`, the word's own) is in the learner's own book.
    void setInOwnBook(bool inOwnBook, bool form = false);
    // Places the pop-up below `anchor` (global coordinates), or above it where the screen ends, and
    // shows it.
    void popUpAt(const QRect& anchor);

signals:
    void speakRequested();
    // "加入生词本" for the first entry, or with `form` for the word's own entry below it.
    void addRequested(bool form);
    void suggestionChosen(const QString& word);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clear();
    // Shows the parts that have text and hides, emptied, the rest.
    void showOnly(const QList<QWidget*>& parts);

    QLabel* m_word;
    QLabel* m_relation;
    QLabel* m_tags;
    QLabel* m_gloss;
    QLabel* m_examples;
    QLabel* m_memory;
    QLabel* m_notFound;
    QFrame* m_formRule;
    QLabel* m_formWord;
    QLabel* m_formGloss;
    QToolButton* m_speak;
    QPushButton* m_ownBook;
    QPushButton* m_formOwnBook;
    QWidget* m_suggestions;
    QVBoxLayout* m_suggestionList;
    QString m_entryWord; // the words the add buttons name, where there are two
    QString m_formWordText;
};

// The contrast ratio of two colours as the accessibility guidelines define it, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// A colour for secondary text on `background`: `text` lightened towards the background as far as a
// contrast of 4.5:1 allows.
QColor mutedText(const QColor& text, const QColor& background);

} // namespace kzw
