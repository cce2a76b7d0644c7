#include "shell/wordlistcontroller.h"

#include "shell/exportdialog.h"
#include "shell/failurepresenter.h"
#include "shell/wordlistpanel.h"
#include "vocabulary/vocabularysession.h"

namespace kzw {

WordListController::WordListController(VocabularySession& session, WordListPanel& panel,
                                       SaveFileChooser& chooser, const FailurePresenter& failures,
                                       QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_panel(panel)
    , m_chooser(chooser)
    , m_failures(failures) {}

void WordListController::connectPanel() {
    connect(&m_panel, &WordListPanel::letterTextChanged, this, &WordListController::LoadWordList);
    connect(&m_panel, &WordListPanel::levelBoxChecked, this, &WordListController::FilterByLevel);
    connect(&m_panel, &WordListPanel::exportRequested, this, &WordListController::RzToolbarButton1Click);
}

void WordListController::LoadWordList(const QString& letter) {
    m_failures.run([&] {
        m_session.loadWordList(letter);
        refreshCount();
    });
}

void WordListController::FilterByLevel(int color) {
    m_failures.run([&] {
        m_session.filterByLevel(color);
        refreshCount();
    });
}

void WordListController::RzToolbarButton1Click() {
    if (!m_session.isListOpen()) {
        m_failures.error(noOpenListMessage());
        return;
    }
    const auto target = m_chooser.choose(m_panel.window());
    if (!target)
        return;
    const ExportResult result = m_session.exportList(*target);
    if (!result.ok)
        m_failures.error(result.error);
}

void WordListController::refreshCount() {
    m_panel.setCountText(m_session.rowCount());
}

} // namespace kzw
