#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace kzw::web {

// Keeps a web view drawn at its window's scale.
//
// Qt 6.4's web engine takes a window's scale from a new screen or a new size only. When the scale of
// the screen the window is on changes (a Wayland output set to another scale), the widgets are
// drawn anew but the page stays laid out for the old scale, small in the top-left of its area,
// until its size changes. This follows the screen the view's window is on and, when the view's
// scale has changed, gives the view another size for a moment, which makes the engine take the new
// scale.
class ScaleFollower final : public QObject {
    Q_OBJECT
public:
    // Follows `view` (and goes with it) from its first show.
    explicit ScaleFollower(QWidget& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void followScreen();
    void checkScale();
    void nudge();

    QWidget& m_view;
    QPointer<QWidget> m_top; // the view's window
    std::vector<QMetaObject::Connection> m_screen;
    qreal m_scale = 0;
};

} // namespace kzw::web
