/*
 * Runs one sync between the local ProgressLog and the server's folder: this computer's unsent
 * events go up first, then the other computers' new segments come down and are merged. Each step
 * leaves its outcome in report.result, and syncHistory stops at the first one that is not ok. What
 * was sent or merged is noted in the history as the run goes on, so a later sync carries on from
 * there.
 */
#include "sync/syncrun.h"
#include "sync/syncstatus.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace kzw::sync {

namespace {

// A segment's name: its first sequence number. Anything else in a computer's folder is not ours.
std::optional<qint64> segmentNumber(const QString& name) {
    // At most 18 digits always fit a qint64, and a leading zero is refused so that a number has
    // just one name: "12.log" gives 12, "012.log" nothing.
    static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,17})\\.log$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

QString segmentPath(const QString& origin, qint64 first) {
    return QStringLiteral("%1/%2.log").arg(origin).arg(first);
}

DavResult storeFailure(const StoreError& error) {
    DavResult result;
    result.failure = DavFailure::Broken;
    result.message = error.message();
    return result;
}

// Puts this computer's unsent events on the server.
void send(DavFolder& folder, ProgressLog& history, const QString& ours, const SyncLimits& limits,
          SyncReport& report) {
    // One segment goes up per round; markSent at the end of a round is what lets unsentEvents move
    // on to the next events.
    for (;;) {
        const std::vector<SyncEvent> events = history.unsentEvents(limits.eventsPerSegment);
        if (events.empty())
            return;
        const QString path = segmentPath(ours, events.front().seq);
        report.result = folder.putNew(path, writeSegment(ours, events));
        qint64 sentUpTo = events.back().seq;
        // The file there may end elsewhere than this batch. If 12.log holds 12 to 15 and the batch
        // is 12 to 20, only events up to 15 are marked, and the next round sends the rest from 16.
        if (report.result.failure == DavFailure::Exists) {
            // Written by a sync cut off before it remembered it: what it holds is sent.
            report.result = folder.get(path, limits.segment.maxBytes);
            if (!report.result.ok())
                return;
            const SegmentRead there = readSegment(report.result.body, ours, limits.segment);
            if (!there.ok() || there.events.empty() || there.events.front().seq != events.front().seq) {
                // The download itself succeeded, so the failure has to be set here or the caller
                // would go on.
                report.result.failure = DavFailure::Broken;
                report.result.message =
                    QStringLiteral("服务器上的 %1 不是这台电脑写的，同步无法继续").arg(path);
                return;
            }
            sentUpTo = there.events.back().seq;
        } else if (!report.result.ok()) {
            return;
        } else {
            // Events found on the server already are not counted, only those written by this run.
            report.sent += int(events.size());
        }
        // Marked only once the server holds the events; if the run breaks off before this, the
        // next one meets Exists and catches up.
        history.markSent(sentUpTo);
    }
}

// Merges the segments of `origin` not merged yet, in order.
void receive(DavFolder& folder, ProgressLog& history, const QString& origin, const SyncLimits& limits,
             SyncReport& report) {
    const Listing listing = folder.list(origin + u'/', report.result, limits.listing);
    if (!report.result.ok())
        return;
    const QSet<QString> known = history.knownFiles(origin);
    // Keyed by number, so that 9.log comes before 10.log; sorted by name it would come after.
    std::map<qint64, QString> fresh;
    for (const DavEntry& entry : listing.entries) {
        const std::optional<qint64> number = entry.folder ? std::nullopt : segmentNumber(entry.name);
        if (number && !known.contains(entry.name))
            fresh.emplace(*number, entry.name);
    }
    std::vector<SyncEvent> events;
    std::vector<ProgressLog::SegmentFile> files;
    for (const auto& [number, name] : fresh) {
        const DavResult got = folder.get(origin + u'/' + name, limits.segment.maxBytes);
        if (!got.ok()) {
            report.result = got;
            // Leaves only the loop: segments fetched so far are still merged below, while
            // report.result keeps the failure and ends the sync.
            break; // the rest after this one, at the next sync
        }
        SegmentRead read = readSegment(got.body, origin, limits.segment);
        // A refused segment has no events, but its name still goes to merge with the others.
        if (!read.ok())
            report.skipped << skippedSegmentNote(origin, name, read.error);
        events.insert(events.end(), std::make_move_iterator(read.events.begin()),
                      std::make_move_iterator(read.events.end()));
        files.push_back({origin, name});
    }
    if (!files.empty())
        report.received += history.merge(events, files);
}

} // namespace

SyncReport syncHistory(net::HttpFetcher& fetcher, const DavSettings& settings, ProgressLog& history,
                       const std::atomic<bool>* cancel, const SyncLimits& limits) {
    SyncReport report;
    if (const QString problem = addressProblem(settings.address); !problem.isEmpty()) {
        report.result.failure = DavFailure::Address;
        report.result.message = problem;
        return report;
    }
    try {
        const QString ours = history.installId();
        DavFolder folder(fetcher, settings, cancel);
        const Listing top = folder.list(QString(), report.result, limits.listing);
        if (!report.result.ok())
            return report;
        const bool ownFolder =
            std::any_of(top.entries.cbegin(), top.entries.cend(),
                        [&](const DavEntry& entry) { return entry.folder && entry.name == ours; });
        if (!ownFolder) {
            // The sync folder comes first, since a folder cannot be made while its parent is
            // missing; makeFolder accepts one that is there already.
            for (const QString& path : {QString(), ours}) {
                report.result = folder.makeFolder(path);
                if (!report.result.ok())
                    return report;
            }
        }
        send(folder, history, ours, limits, report);
        if (!report.result.ok())
            return report;
        for (const DavEntry& entry : top.entries) {
            // Other people's folders and plain files are passed over, and so is this computer's
            // own folder, whose events came from this history.
            if (!entry.folder || !isInstallId(entry.name) || entry.name == ours)
                continue;
            receive(folder, history, entry.name, limits, report);
            if (!report.result.ok())
                return report;
        }
    } catch (const StoreError& error) {
        // Only the result is replaced: the counts of events sent and received before the store
        // failed stay in the report.
        report.result = storeFailure(error);
    }
    return report;
}

} // namespace kzw::sync
