/*
 * Turns an announcement reply into banner fields and runs that work away from the caller's thread.
 * applyAnnouncement() chains the text helpers: the body is normalised, the record is cut out and
 * split at commas, and the pieces are applied to a copy of the fields. AnnouncementFetch wraps
 * this in a single background job, then stores the outcome in m_fields and emits arrived(). The
 * helpers share no state, so each can be used on its own.
 */
#include "net/announcement.h"

#include "net/httpfetch.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

namespace kzw::net {

// A text with n delimiters gives n + 1 pieces: "1,80," becomes "1", "80" and "". The list
// therefore has at least one entry, which applyAnnouncement() relies on when it reads the first.
QStringList SplitString(const QString& text, QChar delimiter) {
    QStringList pieces;
    qsizetype start = 0;
    for (;;) {
        const qsizetype found = text.indexOf(delimiter, start);
        if (found < 0) {
            pieces << text.mid(start);
            return pieces;
        }
        pieces << text.mid(start, found - start);
        start = found + 1;
    }
}

QString normalisedReply(const QByteArray& body) {
    const qsizetype nul = body.indexOf('\0');
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(nul < 0 ? body : body.left(nul));
    QString joined;
    // The spare 16 covers a few lone breaks growing to two characters; more than that only costs a
    // reallocation.
    joined.reserve(text.size() + 16);
    qsizetype lineStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        joined += QStringView(text).mid(lineStart, i - lineStart);
        joined += QLatin1String("\r\n");
        // CR LF is stepped over as one break, otherwise it would add an empty line. "a\r\n\rb"
        // gives the lines "a", "" and "b".
        i += (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ? 2 : 1;
        lineStart = i;
    }
    // A last line without a break still counts; a break at the very end adds no empty line.
    if (lineStart < text.size()) {
        joined += QStringView(text).mid(lineStart);
        joined += QLatin1String("\r\n");
    }
    return joined;
}

QString findRecord(const QString& text) {
    // The group is lazy, so it ends at the nearest closing tag and a second record cannot be drawn
    // into the first.
    static const QRegularExpression record(QStringLiteral("<kzw>(.*?)</kzw>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = record.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

namespace {

// The value of an ASCII digit or letter as a hexadecimal digit, or -1.
int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// Takes blanks, sign and prefix off in that order, then builds the magnitude in 64 bits and
// applies the sign last. "-$10" collects 16 and returns -16.
std::optional<qint32> StrToInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text.at(i) == u'0' &&
               (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text.at(i) == u'x' || text.at(i) == u'X')) {
        base = 16;
        ++i;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", ends here, as does the empty
    // text.
    if (i >= text.size())
        return std::nullopt;
    quint64 value = 0;
    // The minus sign allows one more in decimal, so "-2147483648" is taken while "2147483648" is
    // not.
    const quint64 limit =
        base == 16 ? 0xFFFFFFFFull : quint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text.at(i));
        // digitValue() also knows the letters a to f; the comparison with the base rejects them in
        // a decimal number.
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        // Checked after each digit, so the value stays below 2^32 before the next multiplication
        // and cannot overflow 64 bits.
        if (value > limit)
            return std::nullopt;
    }
    if (base == 16) {
        // Negated in 64 bits because -2147483648 has no positive 32-bit counterpart. "-$FFFFFFFF"
        // gives 1.
        const auto pattern = qint32(quint32(value));
        return negative ? qint32(-qint64(pattern)) : pattern;
    }
    return negative ? qint32(-qint64(value)) : qint32(value);
}

// Fields are set one at a time, so a failure keeps what came before it: "1,80" shows the banner
// with height 80, keeps the old address and is marked malformed.
AnnouncementResult applyAnnouncement(const QByteArray& body, const BannerFields& before) {
    AnnouncementResult result{before, false};
    const QStringList pieces = SplitString(findRecord(normalisedReply(body)), u',');
    if (pieces.constFirst() != QLatin1String("1"))
        return result;
    result.fields.visible = true;
    if (pieces.size() < 2) {
        result.malformed = true;
        return result;
    }
    const std::optional<qint32> height = StrToInt(pieces.at(1));
    if (!height) {
        result.malformed = true;
        return result;
    }
    result.fields.height = *height;
    if (pieces.size() < 3) {
        result.malformed = true;
        return result;
    }
    result.fields.url = pieces.at(2);
    return result;
}

AnnouncementFetch::AnnouncementFetch(std::shared_ptr<HttpFetcher> fetcher, QObject* parent)
    : QObject(parent)
    , m_fetcher(std::move(fetcher)) {
    qRegisterMetaType<AnnouncementResult>();
}

// m_task is the last member declared, so it is destroyed first, while the members its callback
// uses still exist.
AnnouncementFetch::~AnnouncementFetch() = default;

// m_started is never cleared, so later calls do nothing, even after a failed fetch.
void AnnouncementFetch::start(const QString& address) {
    if (m_started || !m_fetcher)
        return;
    m_started = true;
    // The job holds copies and its own share of the fetcher and does not capture this, so it
    // touches no member from the other thread.
    const auto job = [address, before = m_fields, fetcher = m_fetcher](const std::atomic<bool>& stop) {
        const FetchResult reply = fetcher->get(address, FetchLimits{}, &stop);
        return reply.ok && !stop ? std::optional(applyAnnouncement(reply.body, before)) : std::nullopt;
    };
    m_task.start(
        job, this,
        [this](const std::optional<AnnouncementResult>& result) {
            if (!result)
                return;
            m_fields = result->fields;
            emit arrived(*result);
        },
        [](const QString&) {}); // a failed announcement is silent, like one that never came
}

} // namespace kzw::net
