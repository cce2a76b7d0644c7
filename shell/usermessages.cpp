#include "shell/usermessages.h"

namespace kzw {

std::unique_ptr<QMessageBox> makeMessageBox(const MessageSpec& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(message.icon, message.caption, message.text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("messageBox"));
    return box;
}

void MessageBoxes::show(const MessageSpec& message, QWidget* parent) { makeMessageBox(message, parent)->exec(); }

MessageSpec startupErrorMessage() {
    return {QStringLiteral("提示"), QStringLiteral("运行期间发生错误，但可以继续"), QMessageBox::Critical};
}

} // namespace kzw
