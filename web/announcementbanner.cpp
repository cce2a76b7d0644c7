/*
 * Applies the announcement's current fields to the page's banner once, then again at each arrived
 * signal.
 */
#include "web/announcementbanner.h"

#include "net/announcement.h"
#include "web/webparts.h"

#include <QWidget>

namespace kzw::web {

void followAnnouncement(DefinitionPage& page, const net::AnnouncementFetch& announcement) {
    const auto apply = [&page](const net::BannerFields& banner) {
        page.applyBanner(banner.visible, banner.height, banner.url);
    };
    apply(announcement.fields());
    // The page's widget is the context object, so destroying it ends the connection.
    QObject::connect(&announcement, &net::AnnouncementFetch::arrived, page.widget(),
                     [apply](const net::AnnouncementResult& result) { apply(result.fields); });
}

} // namespace kzw::web
