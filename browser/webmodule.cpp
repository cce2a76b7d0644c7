// The module kzw_web: the web engine and everything the program makes with it, loaded after the
// program's first frame (pages::moduleWebParts).
#include "browser/webengineparts.h"

extern "C" Q_DECL_EXPORT kzw::pages::WebParts* kzw_make_web_parts(const QString& programFolder) {
    return new kzw::browser::WebEngineParts(programFolder);
}
