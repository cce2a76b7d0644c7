#pragma once

#include <QDateTime>
#include <QString>

namespace kzw::sync {

struct SyncReport;

// The status bar's text after a sync that completed at `at`, read at `now`: the time to the second
// on the day itself (so two syncs in the same minute read differently), the date with it on any
// other day, the year too in another year; then what the sync moved.
//   "上次同步：14:05:32，发出 3 条，收到 5 条"   "上次同步：12月13日 14:05，没有新记录"
QString syncedStatus(const QDateTime& at, const QDateTime& now, int sent, int received);

// The tip's line for a segment of another computer that could not be used: which computer (the
// first characters of its folder's name), the file, why, and what the learner can do about it.
QString skippedSegmentNote(const QString& origin, const QString& name, const QString& reason);

} // namespace kzw::sync
