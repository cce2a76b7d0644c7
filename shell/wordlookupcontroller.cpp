/*
 * Answers look-ups of selected text with a pop-up and carries out what its buttons ask for. lookUp
 * picks the pop-up for the right window, stores the answer in m_headword and passes on to show,
 * which fills the pop-up from it. The speak and add buttons read m_headword later, so they act on
 * the last answer. The pop-up has to be chosen before show runs, because show uses m_popup without
 * a check.
 */
#include "shell/wordlookupcontroller.h"

#include "dictionary/dictionary.h"
#include "dictionary/entrysummary.h"
#include "dictionary/wordlookup.h"
#include "shell/wordpopup.h"
#include "speech/speaker.h"
#include "vocabulary/levels.h"
#include "vocabulary/levelwriter.h"
#include "vocabulary/ownbook.h"
#include "vocabulary/storeerror.h"

#include <QDateTime>

namespace kzw {

namespace {

constexpr int PopupExamples = 3;

} // namespace

QString memoryText(const WordMemory& memory) {
    const QString level = levelCaption(memory.level);
    // The due time is in milliseconds since the epoch and is read as local time, so the date is a
    // day of the learner's own calendar.
    const QString review = memory.schedule ? QStringLiteral("下次复习 ") +
                                                 QDateTime::fromMSecsSinceEpoch(memory.schedule->card.due)
                                                     .toString(QStringLiteral("yyyy-MM-dd"))
                                           : QStringLiteral("尚未复习");
    return (level.isEmpty() ? QStringLiteral("未标记") : level) + QStringLiteral(" · ") + review;
}

WordLookupController::WordLookupController(const LevelWriter& levels, OwnBook& ownBook,
                                           const Dictionary& dictionary, speech::Speaker* speaker,
                                           QString moduleDirectory, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_levels(levels)
    , m_ownBook(ownBook)
    , m_dictionary(dictionary)
    , m_speaker(speaker)
    , m_moduleDirectory(std::move(moduleDirectory))
    , m_window(window) {}

// Defined here, where WordLookup is a complete type, as the unique_ptr needs for deleting it.
WordLookupController::~WordLookupController() = default;

void WordLookupController::lookUp(const QString& selection, const QRect& anchor, QWidget* view,
                                  const QString& hyphenated) {
    if (lookupText(selection).isEmpty())
        return; // no word at all: no pop-up
    // A modal dialog's page (the review card) needs a pop-up of its own window.
    popupOf(view ? view->window() : m_window);
    // Made once and never replaced: the preparation task below works on its raw pointer.
    if (!m_lookup)
        m_lookup = std::make_unique<WordLookup>(m_dictionary, m_moduleDirectory);
    try {
        // The whole is looked up where the dictionary has it; a whole it lacks is no misspelling.
        const QString whole = lookupText(hyphenated);
        const bool wholeKnown = !whole.isEmpty() && whole != lookupText(selection) && m_dictionary.find(whole);
        m_headword = m_lookup->find(wholeKnown ? whole : selection);
    } catch (const StoreError& error) {
        // A throw skips the assignment, so m_headword and m_anchor still belong to the previous
        // look-up, and the preparation waits for a look-up that succeeds.
        emit failed(error.message());
        return;
    }
    m_anchor = anchor;
    show(anchor);
    if (!m_spellingPrepared) {
        m_spellingPrepared = true;
        m_preparing.start([lookup = m_lookup.get()](const std::atomic<bool>&) {
            lookup->prepareSpelling();
            return true;
        });
    }
}

// Reuses the pop-up only while its parent is `window`. When that window is destroyed the pop-up
// goes with it and the QPointer turns null, so the next call makes a new one.
WordPopup& WordLookupController::popupOf(QWidget* window) {
    if (m_popup && m_popup->parentWidget() == window)
        return *m_popup;
    if (m_popup) { // the pop-up of another window
        m_popup->hide();
        m_popup->deleteLater();
    }
    m_popup = new WordPopup(window);
    connect(m_popup, &WordPopup::addRequested, this, &WordLookupController::addToOwnBook);
    // Speaks the entry shown first: for "carried" with the base "carry", that is "carry".
    connect(m_popup, &WordPopup::speakRequested, this, [this] {
        if (m_speaker && m_headword.result == Headword::Result::Found)
            m_speaker->say(firstEntry().word);
    });
    connect(m_popup, &WordPopup::suggestionChosen, this,
            [this](const QString& word) { lookUp(word, m_anchor, m_popup->parentWidget()); });
    return *m_popup;
}

void WordLookupController::show(const QRect& anchor) {
    if (m_headword.result == Headword::Result::Refused)
        return;
    if (m_headword.result == Headword::Result::NotFound) {
        m_popup->showNotFound(m_headword.asked, m_headword.suggestions);
    } else {
        PopupContent content;
        content.entry = summarize(firstEntry(), PopupExamples);
        const QString relation = m_headword.base ? m_headword.base->relation : m_headword.relation;
        if (!relation.isEmpty())
            content.relation = QStringLiteral("%1 是 %2").arg(m_headword.asked, relation);
        content.canSpeak = m_speaker && m_speaker->isAvailable();
        if (m_headword.base)
            content.form = summarize(m_headword.entry, 0);
        // A store failure still shows the entry: the message takes the place of the memory line,
        // and a flag not yet read stays false.
        try {
            content.memory = memoryText(m_levels.memoryOf(firstEntry().word));
            content.inOwnBook = m_ownBook.holds(firstEntry().word);
            if (m_headword.base)
                content.formInOwnBook = m_ownBook.holds(m_headword.word);
        } catch (const StoreError& error) {
            content.memory = error.message();
        }
        m_popup->showEntry(content);
    }
    m_popup->popUpAt(anchor);
}

// The summary, the memory line, speaking and adding all choose the entry here, so they agree on
// the word. The reference is into m_headword and holds only until the next look-up.
const BookEntry& WordLookupController::firstEntry() const {
    return m_headword.base ? m_headword.base->entry : m_headword.entry;
}

void WordLookupController::addToOwnBook(bool form) {
    if (m_headword.result != Headword::Result::Found || !m_popup)
        return;
    try {
        // A copy, so that clearing the colour leaves m_headword as it was found.
        BookEntry entry = form ? m_headword.entry : firstEntry();
        entry.color = QVariant(); // the book takes the word's own level
        m_ownBook.add(std::vector<BookEntry>{entry});
        m_popup->setInOwnBook(true, form);
        emit ownBookChanged();
    } catch (const StoreError& error) {
        emit failed(error.message());
    }
}

} // namespace kzw
