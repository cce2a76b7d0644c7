#pragma once

#include "speech/speaker.h"

#include <QStringList>

namespace kzw::test {

// A speaker that records what it was asked to say; available unless a test says otherwise.
class FakeSpeaker final : public speech::Speaker {
    Q_OBJECT
public:
    bool isAvailable() const override { return reason.isEmpty(); }
    QString unavailableReason() const override { return reason; }
    void say(const QString& word) override { spoken << word; }

    // Makes the speaker unavailable (a non-empty reason) or available again.
    void setUnavailable(const QString& why) {
        reason = why;
        emit availabilityChanged();
    }

    QString reason;
    QStringList spoken;
};

} // namespace kzw::test
