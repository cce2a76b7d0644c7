// The module kzw_web: the web engine and everything the program makes with it, loaded after the
// program's first frame (web::moduleWebParts).
#include "web/webengineparts.h"

extern "C" Q_DECL_EXPORT kzw::web::WebParts* kzw_make_web_parts(const QString& programFolder) {
    return new kzw::web::WebEngineParts(programFolder);
}
