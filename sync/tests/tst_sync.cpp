// Sync's pure parts: the order of merged events, segment files and what a server's listing may hold.
#include "sync/propfind.h"
#include "sync/segment.h"
#include "sync/syncstatus.h"
#include "vocabulary/syncevent.h"
#include "vocabulary/wordschedule.h"

#include <QtTest>

using namespace kzw;
using namespace kzw::sync;

namespace {

// Both have the form isInstallId accepts, 32 lower-case hex digits. A sorts before B, which the
// tie row in merge_data relies on, and their first letters differ, so ids() can tell their events
// apart.
const QString A = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString B = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

// An answered word with fixed details. levelBefore stays null, so the line holds an empty field
// before 255. segmentRefused_data replaces the texts "\t\t255\t" and "review\t3", so with other
// values here those replacements would match nothing and the rows would hold a valid segment.
SyncEvent level(const QString& origin, qint64 seq, qint64 at, const QString& word) {
    SyncEvent event;
    event.origin = origin;
    event.seq = seq;
    event.at = at;
    event.word = word;
    event.levelAfter = 255;
    event.known = true;
    event.source = QStringLiteral("review");
    event.grade = 3;
    return event;
}

SyncEvent own(const QString& origin, qint64 seq, qint64 at, const QString& word, bool added) {
    SyncEvent event;
    event.origin = origin;
    event.seq = seq;
    event.at = at;
    event.word = word;
    event.kind = added ? SyncEvent::Kind::OwnBookAdd : SyncEvent::Kind::OwnBookRemove;
    return event;
}

// Parameters fitted on `origin`, as the history sends them; `text` replaces their numbers.
SyncEvent parameters(const QString& origin, qint64 seq, qint64 at, const QString& text = {}) {
    // One weight is set apart from the rest of the defaults, so the round trip carries a fitted
    // value and not just the default list.
    fsrs::Weights w = fsrs::defaultWeights();
    w[8] = 1.25;
    SyncEvent event;
    event.origin = origin;
    event.seq = seq;
    event.at = at;
    event.kind = SyncEvent::Kind::Parameters;
    // A parameters event has no vocabulary word; the field names the model the weights belong to,
    // and readSegment must refuse a name it doesn't know.
    event.word = ModelName;
    event.weights = text.isEmpty() ? weightsText(w) : text;
    return event;
}

// Shortens each event to the first letter of its origin and its sequence number, such as "a1", so
// a failed comparison shows the order at a glance.
QStringList ids(const std::vector<SyncEvent>& events) {
    QStringList out;
    for (const SyncEvent& event : events)
        out << event.origin.left(1) + QString::number(event.seq);
    return out;
}

// A valid segment of A with three events, as text to spoil.
QByteArray validSegment() {
    // Sequence numbers 1, 2, 5 leave a gap on purpose: they must rise but need not be consecutive.
    // The rows that reseal this body pass 3 as its count of events.
    return writeSegment(
        A, {level(A, 1, 1000, "abandon"), own(A, 2, 2000, "bake", true), level(A, 5, 3000, "cab")});
}

// `text` with its end line made right again for the body before it.
QByteArray resealed(const QByteArray& body, qsizetype events) {
    // The hash covers the body alone, not the end line. Without a fresh one, each spoiled row
    // would be refused for its checksum and would prove nothing about the fault it is named for.
    // The body must already end in a newline.
    return body + "end " + QByteArray::number(events) + ' ' +
           QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

QByteArray bodyOf(const QByteArray& segment) {
    // Searching from the back finds the end line; the + 1 keeps the newline before it, which
    // belongs to the hashed body.
    return segment.left(segment.lastIndexOf("\nend ") + 1);
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. The values
// streamed into a row must match the addColumn calls in order and type.
class TestSync : public QObject {
    Q_OBJECT
private slots:
    // The status after a sync: to the second on its day (two syncs in a minute differ), with the
    // date on later days, with the year in another year; and what it moved.
    void syncedStatus_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("received");
        QTest::addColumn<QString>("text");
        const QDateTime at(QDate(2026, 12, 14), QTime(14, 5, 32));
        // Read at 14:06:12: the minute has changed but the day has not, so the time stands without
        // a date.
        QTest::newRow("the same day") << at << at.addSecs(40) << 0 << 0 << "上次同步：14:05:32，没有新记录";
        QTest::newRow("seconds later, the same minute")
            << at.addSecs(20) << at.addSecs(25) << 3 << 0 << "上次同步：14:05:52，发出 3 条";
        // About fourteen hours apart, yet on different days: the calendar date decides, not 24
        // hours passed. The seconds are dropped once the date is shown.
        QTest::newRow("just before midnight, read after it")
            << QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)) << at << 0 << 5 << "上次同步：12月13日 23:59，收到 5 条";
        QTest::newRow("another year") << QDateTime(QDate(2025, 12, 31), QTime(8, 0)) << at << 1200 << 34567
                                      << "上次同步：2025年12月31日 08:00，发出 1,200 条，收到 34,567 条";
    }
    void syncedStatus() {
        QFETCH(QDateTime, at);
        QFETCH(QDateTime, now);
        QFETCH(int, sent);
        QFETCH(int, received);
        QFETCH(QString, text);
        // The qualifier is needed: inside the class the plain name finds this slot, which hides
        // the free function.
        QCOMPARE(sync::syncedStatus(at, now, sent, received), text);
    }

    void installIds() {
        const QString id = newInstallId();
        QVERIFY(isInstallId(id));
        QVERIFY(newInstallId() != id);
        QVERIFY(!isInstallId(id.toUpper()));
        QVERIFY(!isInstallId(id.left(31)));
        // Three characters replace three, so the length is still 32 and only the dots and the
        // slash can cause the refusal.
        QVERIFY(!isInstallId("../" + id.mid(3)));
    }

    // The union by id in time order, ties by install id: the same on both computers, whichever
    // merges first, and an event both have counts once.
    void merge_data() {
        QTest::addColumn<std::vector<SyncEvent>>("ours");
        QTest::addColumn<std::vector<SyncEvent>>("theirs");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("interleaved") << std::vector{level(A, 1, 10, "x"), level(A, 2, 30, "y")}
                                     << std::vector{level(B, 1, 20, "x"), level(B, 2, 40, "z")}
                                     << QStringList{"a1", "b1", "a2", "b2"};
        // Both events are at 10. A's comes first although it is in the second list and has the
        // higher sequence number, 7 against 1.
        QTest::newRow("same moment: install id decides")
            << std::vector{level(B, 1, 10, "x")} << std::vector{level(A, 7, 10, "x")}
            << QStringList{"a7", "b1"};
        // Five events go in and three come out. The second list is out of time order (20, 25, 10),
        // so the merge may not count on sorted input.
        QTest::newRow("already merged events count once")
            << std::vector{level(A, 1, 10, "x"), level(B, 1, 20, "x")}
            << std::vector{level(B, 1, 20, "x"), level(B, 2, 25, "y"), level(A, 1, 10, "x")}
            << QStringList{"a1", "b1", "b2"};
        QTest::newRow("one side empty")
            << std::vector<SyncEvent>{} << std::vector{own(B, 1, 5, "x", true)} << QStringList{"b1"};
    }
    void merge() {
        QFETCH(std::vector<SyncEvent>, ours);
        QFETCH(std::vector<SyncEvent>, theirs);
        QFETCH(QStringList, order);
        QCOMPARE(ids(mergeEvents(ours, theirs)), order);
        // Compares whole events, not just the short ids, so it also fails if the two directions
        // keep different contents.
        QCOMPARE(mergeEvents(theirs, ours), mergeEvents(ours, theirs));
    }

    void segmentRoundTrip() {
        // Turns the optional fields round from what level() sets: a level before but none after,
        // and no grade. Null must come back as null, not as 0.
        SyncEvent menu = level(A, 3, 1500, QStringLiteral("well-known"));
        menu.source = QStringLiteral("menu");
        menu.grade = QVariant();
        menu.levelBefore = 7829503;
        menu.levelAfter = QVariant();
        menu.known = false;
        // The words hold what could break a line format: an apostrophe, a tab, a percent sign, and
        // a newline followed by text that looks like an end line.
        const std::vector<SyncEvent> events{level(A, 1, 1000, QStringLiteral("don't")), menu,
                                            own(A, 4, 2000, QStringLiteral("tab\there 100% 词"), true),
                                            own(A, 9, 2500, QStringLiteral("line\nend 1 0"), false),
                                            parameters(A, 10, 2600)};
        const SegmentRead read = readSegment(writeSegment(A, events), A);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.events, events);
        // No events is a valid segment, not an error.
        const SegmentRead empty = readSegment(writeSegment(A, {}), A);
        QVERIFY2(empty.ok(), qPrintable(empty.error));
        QVERIFY(empty.events.empty());
    }

    // A bad segment is refused whole, with a reason.
    void segmentRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("origin");
        const QByteArray good = validSegment();
        const QByteArray body = bodyOf(good);
        QByteArray flipped = good;
        // Picks a letter that differs from the one there, so the byte really changes while the end
        // line keeps the old hash.
        flipped[30] = flipped[30] == 'x' ? 'y' : 'x';
        QTest::newRow("a byte changed") << flipped << A;
        // Takes off the newline and the last nine digits of the hash.
        QTest::newRow("cut short") << good.left(good.size() - 10) << A;
        QTest::newRow("no end line") << body << A;
        QTest::newRow("empty") << QByteArray() << A;
        QTest::newRow("another computer's") << good << B;
        QTest::newRow("another version")
            << resealed(QByteArray(body).replace("kzw-segment 1", "kzw-segment 2"), 3) << A;
        // The hash is right and the body holds three events; only the count of 4 is wrong.
        QTest::newRow("count differs") << resealed(body, 4) << A;
        // Number 2 twice: an equal number is refused as well as a lower one. writeSegment writes
        // it all the same, so the check is the reader's.
        QTest::newRow("sequence falls")
            << writeSegment(A, {level(A, 2, 1000, "a"), level(A, 2, 1001, "b")}) << A;
        QTest::newRow("level out of range")
            << resealed(QByteArray(body).replace("\t\t255\t", "\t\t99999999\t"), 3) << A;
        QTest::newRow("grade out of range")
            << resealed(QByteArray(body).replace("review\t3", "review\t9"), 3) << A;
        QTest::newRow("unknown source") << resealed(QByteArray(body).replace("review", "hacked"), 3) << A;
        QTest::newRow("unknown kind") << resealed(QByteArray(body).replace("\t+\t", "\t?\t"), 3) << A;
        QTest::newRow("extra field") << resealed(QByteArray(body).replace("\t+\tbake", "\t+\tbake\tx"), 3)
                                     << A;
        // The field stays but is empty, so the number of fields is still right.
        QTest::newRow("empty word") << resealed(QByteArray(body).replace("\t+\tbake", "\t+\t"), 3) << A;
        QTest::newRow("word too long") << writeSegment(A, {own(A, 1, 1, QString(300, u'a'), true)}) << A;
        QTest::newRow("negative time") << writeSegment(A, {own(A, 1, -5, "a", true)}) << A;
        const QString defaults = weightsText(fsrs::defaultWeights());
        // Fields 0 to 19 are twenty numbers; the weights go up to index 20, so the last is
        // missing.
        QTest::newRow("parameters: twenty numbers")
            << writeSegment(A, {parameters(A, 1, 1, defaults.section(u',', 0, 19))}) << A;
        // Relies on "0.1542" being in the text of the defaults. If they change, nothing is
        // replaced, the segment is valid and this row fails.
        QTest::newRow("parameters: one out of its bounds")
            << writeSegment(A, {parameters(A, 1, 1, QString(defaults).replace(QStringLiteral("0.1542"), QStringLiteral("5")))})
            << A;
        // NaN compares false with everything, so a test for "below the minimum or above the
        // maximum" alone would let it through.
        QTest::newRow("parameters: not a number")
            << writeSegment(A, {parameters(A, 1, 1, QString(defaults).replace(QStringLiteral("0.1542"), QStringLiteral("nan")))})
            << A;
        SyncEvent otherModel = parameters(A, 1, 1);
        otherModel.word = QStringLiteral("fsrs7");
        QTest::newRow("parameters of another model") << writeSegment(A, {otherModel}) << A;
    }
    void segmentRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, origin);
        const SegmentRead read = readSegment(bytes, origin);
        QVERIFY(!read.ok());
        // A refused segment hands over no events, not even those before the fault.
        QVERIFY(read.events.empty());
    }

    void segmentBounds() {
        std::vector<SyncEvent> many;
        for (int i = 1; i <= 20; ++i)
            many.push_back(own(A, i, i, "w", true));
        const QByteArray bytes = writeSegment(A, many);
        QVERIFY(readSegment(bytes, A).ok());
        // One byte less than the segment's size.
        QVERIFY(!readSegment(bytes, A, SegmentLimits{bytes.size() - 1, 50000, 255}).ok());
        // 4 << 20 is 4 MiB, far above these bytes, so the limit of 19 against 20 events must be
        // what refuses it.
        QVERIFY(!readSegment(bytes, A, SegmentLimits{4 << 20, 19, 255}).ok());
    }

    // What a server may list, and what it may not.
    void listing_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("entries"); // name, "/" after a folder, ":size" when given
        QTest::addColumn<bool>("ok");
        // The href goes in as given, without escaping, so rows can hold raw percent codes. An
        // empty size leaves the length element out.
        const auto response = [](const QByteArray& href, bool folder,
                                 const QByteArray& size = {}) -> QByteArray {
            return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" +
                   (folder ? "<D:collection/>" : "") + "</D:resourcetype>" +
                   (size.isEmpty() ? QByteArray() : "<D:getcontentlength>" + size + "</D:getcontentlength>") +
                   "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
        };
        const auto multistatus = [](const QByteArray& responses) -> QByteArray {
            return "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:multistatus xmlns:D=\"DAV:\">" + responses +
                   "</D:multistatus>";
        };
        // Four responses give three entries: the folder itself is left out. An href may be a full
        // URL, and percent codes are decoded in the name.
        QTest::newRow("a folder's listing")
            << multistatus(response("/dav/kzw/", true) + response("/dav/kzw/" + A.toLatin1() + "/", true) +
                           response("http://127.0.0.1:8080/dav/kzw/1.log", false, "42") +
                           response("/dav/kzw/%E8%AF%8D%20a.txt", false, "7"))
            << QStringList{A + "/", "1.log:42", "词 a.txt:7"} << true;
        QTest::newRow("no namespace prefix")
            << QByteArray("<multistatus "
                          "xmlns=\"DAV:\"><response><href>/dav/kzw/x.log</href></response></multistatus>")
            << QStringList{"x.log"} << true;
        // &b; stands for ten times &a;, which is 100 letters; a few more such levels would grow
        // without bound, so the document is refused.
        QTest::newRow("entity bomb")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                          "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><D:multistatus xmlns:D=\"DAV:\"><D:response>"
                          "<D:href>/dav/kzw/&b;</D:href></D:response></D:multistatus>")
            << QStringList{} << false;
        QTest::newRow("climbs out") << multistatus(response("/dav/kzw/../secret", false)) << QStringList{}
                                    << false;
        // This becomes ".." only after decoding, so a check of the raw href would miss it.
        QTest::newRow("encoded climb")
            << multistatus(response("/dav/kzw/%2e%2e/x", false)) << QStringList{} << false;
        QTest::newRow("another folder")
            << multistatus(response("/etc/passwd", false)) << QStringList{} << false;
        QTest::newRow("deeper") << multistatus(response("/dav/kzw/a/b.log", false)) << QStringList{} << false;
        // One path part until it is decoded; then the name would hold a slash and point into a
        // subfolder.
        QTest::newRow("encoded slash")
            << multistatus(response("/dav/kzw/a%2Fb.log", false)) << QStringList{} << false;
        QTest::newRow("not XML") << QByteArray("<D:multistatus xmlns:D=\"DAV:\"><D:response>")
                                 << QStringList{} << false;
    }
    void listing() {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, entries);
        QFETCH(bool, ok);
        const Listing listing = readListing(xml, QStringLiteral("/dav/kzw/"));
        QCOMPARE(listing.ok(), ok);
        QStringList found;
        // A negative size means the server gave none, and nothing is printed; a size of 0 would
        // show as ":0".
        for (const DavEntry& entry : listing.entries)
            found << entry.name + (entry.folder ? "/" : "") +
                         (entry.size >= 0 ? QString(":" + QString::number(entry.size)) : QString());
        QCOMPARE(found, entries);
    }

    void listingBounds() {
        QByteArray many = "<D:multistatus xmlns:D=\"DAV:\">";
        for (int i = 0; i < 30; ++i)
            many += "<D:response><D:href>/dav/kzw/" + QByteArray::number(i) + ".log</D:href></D:response>";
        many += "</D:multistatus>";
        QCOMPARE(readListing(many, "/dav/kzw/").entries.size(), std::size_t(30));
        // The listing is well under 1 MiB, so only the count, 30 against 29, can refuse it.
        QVERIFY(!readListing(many, "/dav/kzw/", ListingLimits{1024 * 1024, 29}).ok());
        QVERIFY(!readListing(many, "/dav/kzw/", ListingLimits{many.size() - 1, 5000}).ok());
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSync)
#include "tst_sync.moc"
