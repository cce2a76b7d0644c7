#pragma once

#include <QByteArray>

#include <functional>

class QWidget;

namespace kzw {

// Raises `window` and asks the desktop to give it the focus (QWidget::activateWindow).
void activateNow(QWidget& window);

// Brings a window back at a request from outside (a later start of the program): un-minimised (a
// maximised window stays maximised) or shown, then the last active window (a dialog open over it,
// or the window itself) raised and activated through `activate`.
//
// Desktops let a window take the focus only with proof that the learner asked for it: `token`, the
// later start's activation token. It is handed over right before the activation: as
// $XDG_ACTIVATION_TOKEN, which the Wayland platform reads (and uses up) when it activates a window,
// and on X11 as the window's startup id, whose launch time the activation carries and whose startup
// notification it completes. The variable is cleared afterwards, so no program started later
// inherits a spent token.
void bringBack(QWidget& window, const QByteArray& token = {},
               const std::function<void(QWidget&)>& activate = activateNow);

// The launch time an X11 startup id carries ("…_TIME<time>"), or 0 when it carries none.
quint32 startupTime(const QByteArray& startupId);

} // namespace kzw
