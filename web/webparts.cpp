/*
 * Gathers the product's settings and a few values given by the caller into the one struct a
 * definition page is made from.
 */
#include "web/webparts.h"

#include "vocabulary/productsettings.h"

namespace kzw::web {

// A field not assigned here keeps its default, so a new setting needs its own line.
DefinitionPageSettings DefinitionPageSettings::from(const ProductSettings& product,
                                                    const QString& programFolder, const QString& lookupRoot,
                                                    bool online) {
    DefinitionPageSettings settings;
    settings.softName = product.softName;
    settings.softShortName = product.softShortName;
    settings.softVersion = product.softVersion;
    settings.firstPageUrl = product.firstPageUrl;
    settings.pageTemplate = product.pageTemplate;
    settings.programFolder = programFolder;
    settings.lookupRoot = lookupRoot;
    settings.online = online;
    return settings;
}

} // namespace kzw::web
