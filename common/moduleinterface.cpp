// Built into every module (kzw_add_module): the interface it was built for, which the program's
// loader compares with its own before it uses the module.
#include "buildsettings.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char* kzw_module_interface() {
    return kzw::build::moduleInterface;
}
