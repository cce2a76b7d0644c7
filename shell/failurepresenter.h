#pragma once

#include "shell/usermessages.h"

#include <QObject>

#include <functional>

namespace kzw {

// The one way a failure reaches the learner from the window's commands: a message in the program's
// title over `parent`, through the messages it is given. A command either reports its own failure
// here or is run through run(), which shows what it throws and lets the program go on.
class FailurePresenter final : public QObject {
    Q_OBJECT
public:
    FailurePresenter(UserMessages& messages, QWidget* parent)
        : QObject(parent)
        , m_messages(messages)
        , m_parent(parent) {}

    // Runs a command; a StoreError or any other exception is shown with its own text.
    void run(const std::function<void()>& command) const;

    void error(const QString& text) const { show(text, QMessageBox::Critical); }
    void warning(const QString& text) const { show(text, QMessageBox::Warning); }
    void notice(const QString& text) const { show(text, QMessageBox::Information); }
    // "请重新执行操作" without an icon: a command that could not be carried out this time, with what
    // went wrong under it when that is known.
    void retry(const QString& reason = {}) const;
    void show(const MessageSpec& message) const { m_messages.show(message, m_parent); }

private:
    void show(const QString& text, QMessageBox::Icon icon) const;

    UserMessages& m_messages;
    QWidget* m_parent;
};

} // namespace kzw
