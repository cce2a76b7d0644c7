#pragma once

#include <QMdiSubWindow>

namespace kzw {

// The MDI child that holds the definition page: it cannot be closed or minimised.
class PermanentSubWindow final : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit PermanentSubWindow(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace kzw
