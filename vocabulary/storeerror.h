#pragma once

#include <QString>
#include <stdexcept>

namespace kzw {

// A failure of the vocabulary or settings store, carrying the engine's own text.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace kzw
