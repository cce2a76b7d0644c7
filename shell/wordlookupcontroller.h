#pragma once

#include "dictionary/headword.h"
#include "shell/wordpopup.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

namespace kzw {

namespace pages {
class Speaker;
}
class Dictionary;
class VocabularySession;
class WordLookup;

struct WordMemory;

// The pop-up's line about the learner's memory of a word: its level and its next review
// ("一级重点记忆 · 下次复习 2026-12-20"; "未标记 · 尚未复习").
QString memoryText(const WordMemory& memory);

// Answers a page's request to look a selection up: finds the headword (WordLookup, made at the
// first request), fills the pop-up and shows it beside the word; its speak button speaks the word,
// its "加入生词本" adds the dictionary's entry to the learner's own book. A selection that cannot be a
// word shows nothing.
class WordLookupController final : public QObject {
    Q_OBJECT
public:
    // `speaker` may be null (no speak button). The pop-up is a window of `window`.
    WordLookupController(VocabularySession& session, const Dictionary& dictionary, pages::Speaker* speaker,
                         QString moduleDirectory, QWidget* window, QObject* parent = nullptr);
    ~WordLookupController() override;

    // Looks `selection` up and shows the pop-up at `anchor` (global coordinates), as a window of
    // `view`'s window (a modal dialog's page included); `view` null: of the window it was made for.
    void lookUp(const QString& selection, const QRect& anchor, QWidget* view = nullptr);
    // The pop-up last shown; null before the first look-up, or when its window has gone.
    WordPopup* popup() const { return m_popup; }
    // What the last look-up found.
    const Headword& lastHeadword() const { return m_headword; }

signals:
    // A word went into the learner's own book.
    void ownBookChanged();
    void failed(const QString& text);

private:
    void addToOwnBook();
    // Shows what m_headword holds at `anchor`.
    void show(const QRect& anchor);
    // The pop-up as a window of `window`, made when there is none there yet.
    WordPopup& popupOf(QWidget* window);

    VocabularySession& m_session;
    const Dictionary& m_dictionary;
    pages::Speaker* m_speaker;
    QString m_moduleDirectory;
    std::unique_ptr<WordLookup> m_lookup;
    QWidget* m_window;
    QPointer<WordPopup> m_popup;
    Headword m_headword;
    QRect m_anchor;
};

} // namespace kzw
