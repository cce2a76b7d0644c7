#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

namespace kzw {

// The application's title: the main window's caption and the caption of its plain messages.
inline constexpr char16_t ApplicationTitle[] = u"悦词坊";

// A message box as the program shows it.
struct MessageSpec {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString informativeText; // under the text, when there is more to say (a reason, a path)
};

// Where the window layer shows its messages; tests hand in a recorder instead of modal boxes.
class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void show(const MessageSpec& message, QWidget* parent) = 0;
};

// Shows each message in a modal box with one OK button.
class MessageBoxes final : public UserMessages {
public:
    void show(const MessageSpec& message, QWidget* parent) override;
};

// The box MessageBoxes runs, ready to exec().
std::unique_ptr<QMessageBox> makeMessageBox(const MessageSpec& message, QWidget* parent);

// The start-up failure message: caption "提示", the error icon, and `reason` (what failed, with the
// file) under it so that the learner can act.
MessageSpec startupErrorMessage(const QString& reason = {});

// The About message: caption "悦词坊", no icon, three lines with the maker's web address, e-mail
// address and QQ number (build settings).
MessageSpec aboutMessage();

} // namespace kzw
