/*
 * Loads Qt style sheets from the compiled-in resources and puts them on the application and on
 * window frames. Both frame sheets are read at construction, so a switch only picks a string and
 * sets it on the followed frames. Frames are held by QPointer, which turns null when a frame is
 * destroyed.
 */
#include "shell/appearance.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

// Resources of a static library are registered by hand, outside any namespace.
static void initThemeResources() {
    Q_INIT_RESOURCE(themes);
}

namespace kzw {

namespace {

QString resourceText(const QString& path) {
    initThemeResources();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

QString controlsStyleSheet() {
    return resourceText(QStringLiteral(":/themes/controls.qss"));
}

void applyControlTheme(QApplication& app) {
    app.setStyleSheet(controlsStyleSheet());
}

FrameThemes::FrameThemes(QObject* parent)
    : QObject(parent)
    , m_sheets{resourceText(QStringLiteral(":/themes/frames-office.qss")),
               resourceText(QStringLiteral(":/themes/frames-vista.qss"))} {}

QString FrameThemes::styleSheet() const {
    return m_sheets[m_index];
}

void FrameThemes::setIndex(int index) {
    // Any value but 0 selects Vista, so m_index stays a valid subscript: 7 becomes 1.
    m_index = index == Office ? Office : Vista;
    const QString sheet = styleSheet();
    // Frames destroyed since the last call are null and must go before the loop dereferences them.
    m_frames.removeAll(nullptr);
    for (const QPointer<QWidget>& frame : std::as_const(m_frames))
        frame->setStyleSheet(sheet);
    emit changed(m_index);
}

void FrameThemes::toggle() {
    setIndex(m_index == Office ? Vista : Office);
}

void FrameThemes::follow(QWidget* frame) {
    if (!frame)
        return;
    m_frames.removeAll(nullptr);
    m_frames << frame;
    frame->setStyleSheet(styleSheet());
}

} // namespace kzw
