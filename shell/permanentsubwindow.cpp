/*
 * An MDI child that refuses every close event and answers being minimised by maximising itself
 * again, queued so that it happens once the state change has been handled.
 */
#include "shell/permanentsubwindow.h"

#include <QCloseEvent>

namespace kzw {

// CustomizeWindowHint drops the default buttons; minimise and close are not among those listed.
PermanentSubWindow::PermanentSubWindow(QWidget* parent)
    : QMdiSubWindow(parent, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint) {
    setObjectName(QStringLiteral("frmfirstWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void PermanentSubWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void PermanentSubWindow::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    // Nothing minimises the page: its window menu offers it, so undo it.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QMetaObject::invokeMethod(
            this, [this] { showMaximized(); }, Qt::QueuedConnection);
}

} // namespace kzw
