#include "shell/theme.h"

#include <QApplication>
#include <QFile>

// Resources of a static library must be registered by hand, outside any namespace.
static void initThemeResources() { Q_INIT_RESOURCE(themes); }

namespace kzw {

void applyControlTheme(QApplication& app) {
    initThemeResources();
    QFile sheet(QStringLiteral(":/themes/controls.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

} // namespace kzw
