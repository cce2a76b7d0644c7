#pragma once

class QApplication;

namespace kzw {

// Applies the controls' style sheet from the resources to the whole application.
void applyControlTheme(QApplication& app);

} // namespace kzw
