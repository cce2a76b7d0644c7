/*
 * Polls every 20 ms for a visible modal widget that matches, then answers it once from the timer's
 * callback.
 */
#include "testsupport/modaldialogs.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace kzw::test {

void whenModal(std::function<void(QWidget*)> answer, const QString& objectName) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer), objectName] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (!objectName.isEmpty() && modal->objectName() != objectName)
            return;
        // Stopped before answering: an answer that runs its own event loop would otherwise let the
        // timer fire again.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

} // namespace kzw::test
