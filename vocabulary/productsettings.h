#pragma once

#include <QString>

#include <optional>

namespace kzw {

// The product settings and the page template, read once from the settings store.
struct ProductSettings {
    QString pageTemplate;  // `css` of table `style`, with the placeholder "wordcontent"
    QString softName;      // `softname`
    QString softShortName; // `softshortname`
    QString softVersion;   // `version`
    QString firstPageUrl;  // `firstpageurl`: the definition page's home page
    // `adurl`: where the start-up announcement is fetched; nothing when null or not in the table.
    std::optional<QString> announcementUrl;
};

} // namespace kzw
