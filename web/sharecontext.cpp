#include "web/sharecontext.h"

#include <QOpenGLContext>

// Qt Gui's own setter of the application's shared OpenGL context, exported without a public
// declaration (Qt's application object calls it for Qt::AA_ShareOpenGLContexts).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace kzw::web {

void provideShareContext() {
    if (!QOpenGLContext::globalShareContext())
        qt_gl_set_global_share_context(new QOpenGLContext);
}

} // namespace kzw::web
