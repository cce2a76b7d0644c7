#pragma once

#include "vocabulary/syncevent.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kzw::sync {

// A segment file: one computer's events, written once and never changed. Text, UTF-8, one line each:
//
//   kzw-segment 1 <install id>
//   <seq> <at> L <word> <level before> <level after> <known> <source> <grade>
//   <seq> <at> + <word>            (into the own book; "-" out of it)
//   <seq> <at> P <model> <w0>,<w1>,…,<w20>   (the memory model's parameters; alone in a segment)
//   end <number of events> <SHA-256 of every byte before this line, hexadecimal>
//
// fields separated by one tab, words percent-encoded, an empty level or grade for none.
QByteArray writeSegment(const QString& origin, const std::vector<SyncEvent>& events);

// The bounds a segment from a server is read within.
struct SegmentLimits {
    qint64 maxBytes = 4 * 1024 * 1024;
    int maxEvents = 50000;
    int maxWordLength = 255;
};

// What reading a segment found: its events, or why it cannot be used (then no event of it is).
struct SegmentRead {
    std::vector<SyncEvent> events;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads a segment of `origin` (the computer whose folder it came from). Refuses, with a reason, one
// that is too long, cut short, of another computer or version, with a wrong checksum, with a field
// out of range, or whose sequence numbers do not rise.
SegmentRead readSegment(const QByteArray& bytes, const QString& origin, const SegmentLimits& limits = {});

} // namespace kzw::sync
