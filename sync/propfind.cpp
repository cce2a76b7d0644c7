/*
 * Turns a server's XML folder listing into a Listing. readListing streams through the document
 * once, gathers the fields of one response element at a time and, at its end tag, has entryName
 * check the href against the folder asked for. The first problem empties the result and sets its
 * error, so a caller gets either the whole listing or none of it.
 */
#include "sync/propfind.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace kzw::sync {

namespace {

constexpr auto Dav = QLatin1String("DAV:");

// The entry an href names inside `folder` (a path ending with "/"), or an empty name with `error`
// set when it is not directly inside it; the folder itself gives an empty name and no error.
QString entryName(const QString& href, const QString& folder, bool& isFolder, QString& error) {
    // An href is a path or a full address; only its path counts.
    const QString path = QUrl::fromPercentEncoding(QUrl(href).path(QUrl::FullyEncoded).toUtf8());
    // For folder "/dav/kzw/", the href "/dav/kzw/ab/" gives isFolder true and the name "ab".
    // Decoding has already happened, so a "%2F" in the href counts as a real slash below and is
    // refused.
    isFolder = path.endsWith(u'/');
    QString inside = path;
    if (isFolder)
        inside.chop(1);
    const QString base = folder.endsWith(u'/') ? folder.chopped(1) : folder;
    if (inside == base)
        return {};
    // The slash after the base matters: without it "/dav/kzw2/x" would pass as lying inside
    // "/dav/kzw".
    if (!inside.startsWith(base + u'/')) {
        error = QStringLiteral("服务器列出了目录之外的条目：%1").arg(path.left(200));
        return {};
    }
    const QString name = inside.mid(base.size() + 1);
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u".." || name.contains(QChar(0)))
        error = QStringLiteral("服务器列出了无效的条目：%1").arg(path.left(200));
    return error.isEmpty() ? name : QString();
}

} // namespace

Listing readListing(const QByteArray& xml, const QString& folderPath, const ListingLimits& limits) {
    Listing listing;
    const auto refuse = [&](const QString& why) {
        listing.entries.clear();
        listing.error = why;
        return listing;
    };
    if (xml.size() > limits.maxBytes)
        return refuse(QStringLiteral("服务器的目录列表过大（%1 字节）").arg(xml.size()));
    QXmlStreamReader reader(xml);
    DavEntry entry;
    QString href;
    bool inResponse = false;
    bool collection = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // A DTD comes before the root element, so the refusal falls before any entry is read.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return refuse(QStringLiteral("服务器的目录列表带有文档类型定义，不予读取"));
        if (token == QXmlStreamReader::StartElement && reader.namespaceUri() == Dav) {
            const auto name = reader.name();
            if (name == u"response") {
                inResponse = true;
                // Starting afresh keeps a size from the previous response out of one that gives
                // none.
                entry = DavEntry();
                href.clear();
                collection = false;
            } else if (inResponse && name == u"href") {
                href = reader.readElementText().trimmed();
            } else if (inResponse && name == u"collection") {
                collection = true;
            } else if (inResponse && name == u"getcontentlength") {
                bool ok = false;
                const qint64 size = reader.readElementText().trimmed().toLongLong(&ok);
                // A negative or unreadable length counts as not given; it does not spoil the
                // listing.
                entry.size = ok && size >= 0 ? size : -1;
            }
        } else if (token == QXmlStreamReader::EndElement && reader.namespaceUri() == Dav &&
                   reader.name() == u"response") {
            // The entry is judged only here because href, collection and length may come in any
            // order.
            inResponse = false;
            bool isFolder = false;
            QString error;
            const QString name = entryName(href, folderPath, isFolder, error);
            if (!error.isEmpty())
                return refuse(error);
            if (name.isEmpty())
                continue; // the folder itself
            if (int(listing.entries.size()) >= limits.maxEntries)
                return refuse(QStringLiteral("服务器的目录列表条目过多"));
            entry.name = name;
            // Either sign is enough: a slash at the end of the href or a collection element.
            entry.folder = isFolder || collection;
            listing.entries.push_back(entry);
        }
    }
    // Broken or cut-off XML also ends the loop, so without this check a partial listing would pass
    // as complete.
    if (reader.hasError())
        return refuse(QStringLiteral("服务器的目录列表无法读取：%1").arg(reader.errorString()));
    return listing;
}

} // namespace kzw::sync
