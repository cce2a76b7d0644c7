#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "common/backgroundtask.h"

#include <memory>
#include <optional>

namespace kzw::net {

class HttpFetcher;

// Splits a text at every occurrence of a one-character delimiter. Empty pieces count; the empty text
// gives one empty piece; nothing is trimmed.
QStringList SplitString(const QString& text, QChar delimiter);

// The reply body as one text: read up to its first NUL byte, decoded as 8-bit text (GB18030, the
// superset of GBK), cut into lines at CR LF, lone CR and lone LF, each line then ended by CR LF.
QString normalisedReply(const QByteArray& body);

// The announcement record: what stands between the first "<kzw>" that has a "</kzw>" after it and
// that "</kzw>" (letters as written, line breaks included); empty when there is none.
QString findRecord(const QString& text);

// A text as a 32-bit signed integer: leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x" or "0x" (hexadecimal digits stand for the 32-bit pattern, so
// "$FFFFFFFF" is -1). Trailing blanks, any other text or a value outside 32 bits give nothing.
std::optional<qint32> StrToInt(const QString& text);

// The banner fields of the main window.
struct BannerFields {
    bool visible = false;
    qint32 height = 0; // 0 keeps the strip's designed height
    QString url;

    friend bool operator==(const BannerFields&, const BannerFields&) = default;
};

// What a reply makes of the banner fields.
struct AnnouncementResult {
    BannerFields fields;
    // The record said "show" but its height or address could not be taken: the start-up failure
    // message is due. The fields hold what was set before the failure.
    bool malformed = false;
};

// Applies a reply body to the banner fields as the start-up announcement step does: piece 0
// exactly "1" shows the banner, piece 1 is its height, piece 2 its address (kept unchanged);
// anything else leaves the fields as they were.
AnnouncementResult applyAnnouncement(const QByteArray& body, const BannerFields& before);

// Fetches the announcement in the background and reports once, on the thread that started it, and
// keeps the banner fields as the announcement has set them. A request that fails in any way (no
// connection, an error status, a redirect, a reply too long or too slow) ends silently: nothing is
// reported and the fields stay as they were. Destroying the object stops a fetch in progress.
class AnnouncementFetch final : public QObject {
    Q_OBJECT
public:
    explicit AnnouncementFetch(std::shared_ptr<HttpFetcher> fetcher, QObject* parent = nullptr);
    ~AnnouncementFetch() override;

    // Starts the one fetch of this run; the reply is applied to the fields as they are then.
    void start(const QString& address);
    bool isRunning() const { return m_task.isRunning(); }
    // The banner as far as the announcement has set it: hidden until a reply says otherwise.
    const BannerFields& fields() const { return m_fields; }

signals:
    // The fields have been taken from a reply (fields() holds them already).
    void arrived(const kzw::net::AnnouncementResult& result);

private:
    std::shared_ptr<HttpFetcher> m_fetcher;
    BannerFields m_fields;
    bool m_started = false;
    BackgroundTask<std::optional<AnnouncementResult>> m_task;
};

} // namespace kzw::net

Q_DECLARE_METATYPE(kzw::net::AnnouncementResult)
