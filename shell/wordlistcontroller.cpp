/*
 * Turns the panel's signals into work on the word list. Loading and filtering run through the
 * failure presenter and end by writing the new row count to the panel; the export answers to a
 * result value instead and reports its own errors. The list, panel, chooser and presenter are held
 * by reference, so they must outlive the controller.
 */
#include "shell/wordlistcontroller.h"

#include "shell/exportdialog.h"
#include "shell/failurepresenter.h"
#include "shell/wordlistpanel.h"
#include "vocabulary/wordlist.h"

namespace kzw {

WordListController::WordListController(WordList& list, WordListPanel& panel,
                                       SaveFileChooser& chooser, const FailurePresenter& failures,
                                       QObject* parent)
    : QObject(parent)
    , m_words(list)
    , m_panel(panel)
    , m_chooser(chooser)
    , m_failures(failures) {}

// To be called once: a second call would connect the same signals again, and each request would
// then run twice.
void WordListController::connectPanel() {
    connect(&m_panel, &WordListPanel::letterTextChanged, this, &WordListController::LoadWordList);
    connect(&m_panel, &WordListPanel::levelBoxChecked, this, &WordListController::FilterByLevel);
    connect(&m_panel, &WordListPanel::exportRequested, this, &WordListController::RzToolbarButton1Click);
}

void WordListController::LoadWordList(const QString& letter) {
    m_failures.run([&] {
        // The count follows in the same run, so a load that throws leaves the old count standing.
        m_words.load(letter);
        refreshCount();
    });
}

void WordListController::FilterByLevel(int color) {
    m_failures.run([&] {
        m_words.filterByLevel(color);
        refreshCount();
    });
}

void WordListController::RzToolbarButton1Click() {
    if (!m_words.isOpen()) {
        m_failures.error(noOpenListMessage());
        return;
    }
    // No target means the export ends here without a message.
    const auto target = m_chooser.choose(m_panel.window());
    if (!target)
        return;
    const ExportResult result = m_words.exportTo(*target);
    if (!result.ok)
        m_failures.error(result.error);
}

void WordListController::refreshCount() {
    m_panel.setCountText(m_words.rowCount());
}

} // namespace kzw
