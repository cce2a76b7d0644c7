#pragma once

#include <QMdiSubWindow>

namespace kzw::web {

class Tfrmweb;

// The MDI child that holds a browser child: it runs the child's close query and is destroyed once
// closed (after the handler that closed it has returned), never only hidden.
class BrowserSubWindow final : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit BrowserSubWindow(QWidget* parent = nullptr);
    Tfrmweb* content() const;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace kzw::web
