#pragma once

#include "sync/davfolder.h"
#include "sync/segment.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace kzw {
class ProgressLog;
}

namespace kzw::sync {

// What one sync did, and where it stopped when it did not complete.
struct SyncReport {
    DavResult result;    // the failure that stopped it; ok when it completed
    int received = 0;    // other computers' events new here
    int sent = 0;        // this computer's events put on the server
    QStringList skipped; // a message for each segment that could not be used
    bool ok() const { return result.ok(); }
};

// The bounds of one sync.
struct SyncLimits {
    int eventsPerSegment = 20000; // so that a segment stays well inside SegmentLimits
    ListingLimits listing;
    SegmentLimits segment;
};

// One sync of the learner's history with their folder on the server. Blocking: run it on a worker
// thread, with a ProgressLog of its own over the history's file.
//
//  1. This computer's events not yet on the server go up as new segment files in its own folder
//     ("<install id>/<first sequence number>.log"), each written once and never changed. A segment
//     found there already (from a sync cut off before it could remember it) is read back and taken
//     as sent.
//  2. Every other computer's folder is listed and its segments not yet merged are read and merged
//     (ProgressLog::merge), one computer at a time. A segment that cannot be used is skipped with a
//     message and never read again; one that cannot be fetched is tried again at the next sync.
//
// Nothing is ever deleted or overwritten on the server, and another computer's files are only read.
// A failure stops the sync where it is: what was merged and sent stays so, the rest waits for the
// next sync. `cancel` stops it soon after it becomes true.
SyncReport syncHistory(net::HttpFetcher& fetcher, const DavSettings& settings, ProgressLog& history,
                       const std::atomic<bool>* cancel = nullptr, const SyncLimits& limits = {});

} // namespace kzw::sync
