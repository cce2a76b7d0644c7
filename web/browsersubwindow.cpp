#include "web/browsersubwindow.h"

#include "web/tfrmweb.h"

#include <QCloseEvent>

namespace kzw::web {

BrowserSubWindow::BrowserSubWindow(QWidget* parent)
    : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmwebWindow"));
    // Closing deletes through deleteLater: never inside a handler of the child.
    setAttribute(Qt::WA_DeleteOnClose, true);
}

Tfrmweb* BrowserSubWindow::content() const {
    return qobject_cast<Tfrmweb*>(widget());
}

void BrowserSubWindow::closeEvent(QCloseEvent* event) {
    if (Tfrmweb* child = content(); child && !child->FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

} // namespace kzw::web
