#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace kzw::sync {

// One entry of a WebDAV folder listing.
struct DavEntry {
    QString name; // the last part of its path, decoded; never empty, "." or "..", never holds "/"
    bool folder = false;
    qint64 size = -1; // getcontentlength; -1 when not given
};

// The bounds a listing from a server is read within.
struct ListingLimits {
    qint64 maxBytes = 1024 * 1024;
    int maxEntries = 5000;
};

struct Listing {
    std::vector<DavEntry> entries;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads the 207 Multi-Status answer to a PROPFIND of depth 1 on the folder whose path is
// `folderPath` ("/dav/kzw/"): the entries directly inside it, the folder itself left out. The XML is
// read with no document type: one with a DTD (and so any entity declaration) is refused, as is one
// too long, with too many entries, or with an entry outside the folder or deeper in it.
Listing readListing(const QByteArray& xml, const QString& folderPath, const ListingLimits& limits = {});

} // namespace kzw::sync
