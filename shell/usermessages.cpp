/*
 * Builds the program's message boxes and the contents of its start-up failure and About messages.
 * A MessageSpec carries caption, texts and icon; makeMessageBox() turns it into a box without
 * running it, so the box can be examined on its own, and MessageBoxes::show() runs it.
 */
#include "shell/usermessages.h"

#include "buildsettings.h"

namespace kzw {

std::unique_ptr<QMessageBox> makeMessageBox(const MessageSpec& message, QWidget* parent) {
    auto box =
        std::make_unique<QMessageBox>(message.icon, message.caption, message.text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setInformativeText(message.informativeText);
    return box;
}

void MessageBoxes::show(const MessageSpec& message, QWidget* parent) {
    // The temporary pointer lives to the end of the statement, so the box is destroyed once exec()
    // returns.
    makeMessageBox(message, parent)->exec();
}

// With an empty `reason` only the general sentence appears.
MessageSpec startupErrorMessage(const QString& reason) {
    return {QStringLiteral("提示"), QStringLiteral("运行期间发生错误，但可以继续"), QMessageBox::Critical,
            reason};
}

} // namespace kzw

namespace kzw {

MessageSpec aboutMessage() {
    // One line each; a real line break, since a label does not break at a lone CR.
    const QStringList lines = {QStringLiteral("悦词坊网址：") + QString::fromUtf8(build::aboutWebsite),
                               QStringLiteral("电子邮件：") + QString::fromUtf8(build::aboutEmail),
                               QStringLiteral("联系QQ：") + QString::fromUtf8(build::aboutQQ)};
    // The data's sources, as their licences ask.
    const QString credits =
        QStringLiteral("词汇数据来自 ECDICT（MIT 许可证）。\n"
                       "例句和词形来自 WordNet 3.0，Copyright 2006 by Princeton University，"
                       "按 WordNet 3.0 许可证使用：\"WordNet 3.0 Copyright 2006 by Princeton University. "
                       "All rights reserved.\"");
    // The contact lines form the main text, and the credits go under it as informative text.
    return {QString::fromUtf16(ApplicationTitle), lines.join(QLatin1Char('\n')), QMessageBox::NoIcon,
            credits};
}

} // namespace kzw
