#include "vocabulary/vocabularysession.h"

#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"

#include <QDir>

namespace kzw {

VocabularySession::VocabularySession(QString programFolder, QString settingsPassword,
                                     OwnBook::EntryFinder entryFinder)
    : m_settings(QDir(programFolder).filePath(QStringLiteral("xs.cfg")), std::move(settingsPassword))
    , m_shelf(std::move(programFolder))
    , m_levels(m_shelf, m_list)
    , m_ownBook(m_shelf, m_list, std::move(entryFinder)) {}

VocabularySession::~VocabularySession() = default;

void VocabularySession::setHistoryPath(const QString& path) {
    m_history = std::make_unique<ProgressLog>(path);
    m_shelf.setHistory(m_history.get());
    m_list.setHistory(m_history.get());
    m_levels.setHistory(m_history.get());
    m_ownBook.setHistory(m_history.get());
}

void VocabularySession::open() {
    m_shelf.open();
    try {
        catchUpWithHistory(); // a merge the end of the last run cut off from the stores
    } catch (const StoreError&) {
        // The next sync tries again; an unusable history is said where it is read.
    }
    m_list.showOver(*m_shelf.store());
    m_settings.open();
}

QString VocabularySession::bookName() const {
    return m_shelf.book() == defaultBook() ? settings().softShortName : m_shelf.book().shortName;
}

bool VocabularySession::catchUpWithHistory() {
    return kzw::catchUpWithHistory(m_history.get(), m_shelf, m_ownBook, m_list);
}

} // namespace kzw
