#pragma once

#include "common/backgroundtask.h"
#include "dictionary/headword.h"
#include "shell/wordpopup.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

namespace kzw {

namespace speech {
class Speaker;
}
class Dictionary;
class LevelWriter;
class OwnBook;
class WordLookup;

struct WordMemory;

// The pop-up's line about the learner's memory of a word: its level and its next review
// ("一级重点记忆 · 下次复习 2026-12-20"; "未标记 · 尚未复习").
QString memoryText(const WordMemory& memory);

// Answers a page's request to look a selection up: finds the headword (WordLookup, made at the
// first request), fills the pop-up and shows it beside the word; its speak button speaks the word,
// its "加入生词本" adds the dictionary's entry to the learner's own book. A word that is also a form
// of another entry ("carried") shows that entry first and its own below. A selection that cannot be
// a word shows nothing. Once the first look-up is answered, the spelling suggestions are loaded on a
// worker thread, so the first word not found does not wait for them.
class WordLookupController final : public QObject {
    Q_OBJECT
public:
    // `speaker` may be null (no speak button). The pop-up is a window of `window`.
    WordLookupController(const LevelWriter& levels, OwnBook& ownBook, const Dictionary& dictionary,
                         speech::Speaker* speaker, QString moduleDirectory, QWidget* window,
                         QObject* parent = nullptr);
    ~WordLookupController() override;

    // Looks `selection` up and shows the pop-up at `anchor` (global coordinates), as a window of
    // `view`'s window (a modal dialog's page included); `view` null: of the window it was made for.
    // `hyphenated`, when given, is the hyphenated whole the selection stands in ("well-known" around
    // "well"): looked up instead where the dictionary has it.
    void lookUp(const QString& selection, const QRect& anchor, QWidget* view = nullptr,
                const QString& hyphenated = {});
    // Whether the spelling suggestions have been loaded ahead (or tried to).
    bool spellingPrepared() const { return m_spellingPrepared; }
    // The pop-up last shown; null before the first look-up, or when its window has gone.
    WordPopup* popup() const { return m_popup; }
    // What the last look-up found.
    const Headword& lastHeadword() const { return m_headword; }

signals:
    // A word went into the learner's own book.
    void ownBookChanged();
    void failed(const QString& text);

private:
    void addToOwnBook(bool form);
    // The entry the pop-up shows first: the one the word is a form of, where there is one.
    const BookEntry& firstEntry() const;
    // Shows what m_headword holds at `anchor`.
    void show(const QRect& anchor);
    // The pop-up as a window of `window`, made when there is none there yet.
    WordPopup& popupOf(QWidget* window);

    const LevelWriter& m_levels;
    OwnBook& m_ownBook;
    const Dictionary& m_dictionary;
    speech::Speaker* m_speaker;
    QString m_moduleDirectory;
    std::unique_ptr<WordLookup> m_lookup;
    QWidget* m_window;
    QPointer<WordPopup> m_popup;
    Headword m_headword;
    QRect m_anchor;
    bool m_spellingPrepared = false;
    BackgroundTask<bool> m_preparing; // before m_lookup goes, it waits for the preparation
};

} // namespace kzw
