#pragma once

#include <QString>
#include <stdexcept>

namespace kzw {

// A failure of the vocabulary or settings store: a text for the learner and, where the engine
// failed, its result code (SQLite's extended code; 0 otherwise) and its own text.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message, int engineCode = 0, QString engineText = {})
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_engineCode(engineCode)
        , m_engineText(std::move(engineText)) {}
    const QString& message() const noexcept { return m_message; }
    int engineCode() const noexcept { return m_engineCode; }
    const QString& engineText() const noexcept { return m_engineText; }

    // The same failure told with `prefix` in front ("prefix：message"), code and engine text kept.
    StoreError within(const QString& prefix) const {
        return StoreError(prefix + QStringLiteral("：") + m_message, m_engineCode, m_engineText);
    }

private:
    QString m_message;
    int m_engineCode;
    QString m_engineText;
};

// A failure of the engine on the file at `path`, told in the learner's words for the common causes
// (disk full, read-only, locked, not a database), with the file and, on a line of its own, the
// engine's text. `what` says what could not be done ("无法保存单词的级别"). A failure that is not
// the engine's keeps its own text.
StoreError fileFailure(const QString& what, const QString& path, const StoreError& cause);

} // namespace kzw
