/*
 * Turns what goes wrong in a command into a message under the application's title.
 */
#include "shell/failurepresenter.h"

#include "vocabulary/storeerror.h"

#include <exception>

namespace kzw {

void FailurePresenter::run(const std::function<void()>& command) const {
    try {
        // A throw ends the command where it stands; what is neither a StoreError nor a
        // std::exception passes on to the caller.
        command();
    } catch (const StoreError& failure) {
        error(failure.message());
    } catch (const std::exception& failure) {
        error(QString::fromLocal8Bit(failure.what()));
    }
}

void FailurePresenter::retry(const QString& reason) const {
    show(MessageSpec{QString::fromUtf16(ApplicationTitle), QStringLiteral("请重新执行操作"),
                     QMessageBox::NoIcon, reason});
}

void FailurePresenter::show(const QString& text, QMessageBox::Icon icon) const {
    show(MessageSpec{QString::fromUtf16(ApplicationTitle), text, icon, {}});
}

} // namespace kzw
