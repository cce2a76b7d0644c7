/*
 * Identifies, orders and merges sync events: newInstallId makes ids of the form isInstallId
 * accepts, and mergeEvents drops repeats by origin and seq before putting the rest in
 * replaysBefore's order.
 */
#include "vocabulary/syncevent.h"

#include <QRandomGenerator>

#include <algorithm>
#include <tuple>

namespace kzw {

bool replaysBefore(const SyncEvent& a, const SyncEvent& b) {
    return std::tie(a.at, a.origin, a.seq) < std::tie(b.at, b.origin, b.seq);
}

bool isInstallId(const QString& id) {
    return id.size() == 32 && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

QString newInstallId() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString id;
    for (const quint32 word : words)
        id += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return id;
}

std::vector<SyncEvent> mergeEvents(const std::vector<SyncEvent>& ours, const std::vector<SyncEvent>& theirs) {
    std::vector<SyncEvent> all;
    all.reserve(ours.size() + theirs.size());
    all.insert(all.end(), ours.cbegin(), ours.cend());
    all.insert(all.end(), theirs.cbegin(), theirs.cend());
    const auto byId = [](const SyncEvent& a, const SyncEvent& b) {
        return std::tie(a.origin, a.seq) < std::tie(b.origin, b.seq);
    };
    // std::unique drops only neighbours, so equal ids must meet first. The stable sort leaves our
    // copy ahead of theirs, so ours is kept.
    std::stable_sort(all.begin(), all.end(), byId);
    all.erase(std::unique(all.begin(), all.end(),
                          [](const SyncEvent& a, const SyncEvent& b) {
                              return a.origin == b.origin && a.seq == b.seq;
                          }),
              all.end());
    std::sort(all.begin(), all.end(), replaysBefore);
    return all;
}

} // namespace kzw
