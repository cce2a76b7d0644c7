#pragma once

namespace kzw::net {
class AnnouncementFetch;
}

namespace kzw::web {

class DefinitionPage;

// Has the page's banner follow the start-up announcement: what it has brought so far at once, and
// what it brings later when it arrives.
void followAnnouncement(DefinitionPage& page, const net::AnnouncementFetch& announcement);

} // namespace kzw::web
