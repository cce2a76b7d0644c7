/*
 * Writes a computer's events as checksummed text and reads such text back. writeSegment and
 * readSegment mirror each other: field order, encoding and the bytes hashed must change in both
 * together. Reading goes from the outside in, first size and checksum, then header and event
 * count, then each field, and the first fault discards all events.
 */
#include "sync/segment.h"

#include "vocabulary/wordschedule.h"

#include <QCryptographicHash>
#include <QList>
#include <QUrl>

namespace kzw::sync {

namespace {

// The version is part of the text compared with the first line, so changing it makes readSegment
// refuse segments written before.
constexpr char Magic[] = "kzw-segment 1 ";

QByteArray levelText(const QVariant& level) {
    // Null becomes an empty field, which keeps "no level" apart from level 0.
    return level.isNull() ? QByteArray() : QByteArray::number(level.toLongLong());
}

// A level or grade field: empty for none, otherwise a number within [low, high].
bool readNumber(const QByteArray& field, qint64 low, qint64 high, QVariant& value) {
    if (field.isEmpty()) {
        value = QVariant();
        return true;
    }
    bool ok = false;
    const qint64 number = field.toLongLong(&ok);
    if (!ok || number < low || number > high)
        return false;
    value = QVariant(int(number));
    return true;
}

} // namespace

QByteArray writeSegment(const QString& origin, const std::vector<SyncEvent>& events) {
    QByteArray text = Magic + origin.toLatin1() + '\n';
    for (const SyncEvent& event : events) {
        QList<QByteArray> fields{QByteArray::number(event.seq), QByteArray::number(event.at)};
        switch (event.kind) {
        case SyncEvent::Kind::Level:
            // Percent-encoding keeps tabs and line breaks out of the word, so it cannot split a
            // field or a line: "ice cream" is written as "ice%20cream".
            fields << "L" << QUrl::toPercentEncoding(event.word) << levelText(event.levelBefore)
                   << levelText(event.levelAfter) << (event.known ? "1" : "0") << event.source.toLatin1()
                   << levelText(event.grade);
            break;
        case SyncEvent::Kind::OwnBookAdd:
            fields << "+" << QUrl::toPercentEncoding(event.word);
            break;
        case SyncEvent::Kind::OwnBookRemove:
            fields << "-" << QUrl::toPercentEncoding(event.word);
            break;
        case SyncEvent::Kind::Parameters:
            fields << "P" << QUrl::toPercentEncoding(event.word) << event.weights.toLatin1();
            break;
        }
        text += fields.join('\t') + '\n';
    }
    // The hash covers the header and every event line with its line break, but not the end line.
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    return text + "end " + QByteArray::number(qsizetype(events.size())) + ' ' + digest + '\n';
}

SegmentRead readSegment(const QByteArray& bytes, const QString& origin, const SegmentLimits& limits) {
    SegmentRead read;
    const auto refuse = [&](const QString& why) {
        read.events.clear();
        read.error = why;
        return read;
    };
    if (bytes.size() > limits.maxBytes)
        return refuse(QStringLiteral("片段过大（%1 字节）").arg(bytes.size()));
    if (!bytes.endsWith('\n'))
        return refuse(QStringLiteral("片段不完整"));
    // The line break before "end" is part of the match but belongs to the body, hence endLine + 1
    // below: the hash was made with it.
    const qsizetype endLine = bytes.lastIndexOf("\nend ", bytes.size() - 2);
    if (endLine < 0)
        return refuse(QStringLiteral("片段不完整"));
    const QByteArray body = bytes.left(endLine + 1);
    const QList<QByteArray> end = bytes.mid(endLine + 1).trimmed().split(' ');
    if (end.size() != 3 || end[2] != QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())
        return refuse(QStringLiteral("片段校验和不符"));
    const QList<QByteArray> lines = body.split('\n');
    if (lines.isEmpty() || lines.first() != Magic + origin.toLatin1())
        return refuse(QStringLiteral("片段不属于这台电脑的目录，或格式版本不符"));
    // The body ends with a line break: the split's last piece is empty.
    const qsizetype count = lines.size() - 2;
    // A header and 3 events split into 5 pieces, giving a count of 3. The flag is needed because a
    // number that cannot be read comes back as 0, which would match a segment without events.
    bool countOk = false;
    if (count > limits.maxEvents || end[1].toLongLong(&countOk) != count || !countOk)
        return refuse(QStringLiteral("片段的事件数不符"));
    // Starting at 0 with a strict comparison means the first number is at least 1 and no number
    // appears twice.
    qint64 lastSeq = 0;
    for (qsizetype i = 1; i <= count; ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        const auto bad = [&] { return refuse(QStringLiteral("片段第 %1 行无效").arg(i + 1)); };
        if (f.size() < 4)
            return bad();
        SyncEvent event;
        event.origin = origin;
        bool seqOk = false, atOk = false;
        event.seq = f[0].toLongLong(&seqOk);
        event.at = f[1].toLongLong(&atOk);
        if (!seqOk || !atOk || event.seq <= lastSeq || event.at < 0)
            return bad();
        lastSeq = event.seq;
        event.word = QUrl::fromPercentEncoding(f[3]);
        // The length is measured on the decoded word, not on its longer percent-encoded form.
        if (event.word.isEmpty() || event.word.size() > limits.maxWordLength)
            return bad();
        if (f[2] == "L") {
            // readNumber fills the event while checking it; that does no harm on failure, as the
            // event is then dropped. This branch sets no kind, so the event keeps the one
            // SyncEvent starts with.
            if (f.size() != 9 || !readNumber(f[4], 0, 0xFFFFFF, event.levelBefore) ||
                !readNumber(f[5], 0, 0xFFFFFF, event.levelAfter) || (f[6] != "0" && f[6] != "1") ||
                (f[7] != "review" && f[7] != "menu") || !readNumber(f[8], 1, 4, event.grade))
                return bad();
            event.known = f[6] == "1";
            event.source = QString::fromLatin1(f[7]);
        } else if ((f[2] == "+" || f[2] == "-") && f.size() == 4) {
            event.kind = f[2] == "+" ? SyncEvent::Kind::OwnBookAdd : SyncEvent::Kind::OwnBookRemove;
        } else if (f[2] == "P" && f.size() == 5 && event.word == ModelName && weightsFrom(QString::fromLatin1(f[4]))) {
            event.kind = SyncEvent::Kind::Parameters;
            // weightsFrom serves only as a check here; the event carries the text as it was read.
            event.weights = QString::fromLatin1(f[4]);
        } else {
            return bad();
        }
        read.events.push_back(std::move(event));
    }
    return read;
}

} // namespace kzw::sync
