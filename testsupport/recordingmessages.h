#pragma once

#include "shell/usermessages.h"

#include <QList>

namespace kzw::test {

// Records messages instead of showing modal boxes.
class RecordingMessages final : public UserMessages {
public:
    QList<MessageSpec> shown;
    void show(const MessageSpec& message, QWidget*) override { shown << message; }
};

} // namespace kzw::test
