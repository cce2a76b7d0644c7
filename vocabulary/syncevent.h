#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace kzw {

// One thing a learner did that every computer of theirs must come to know: a level change (a review
// or dictation answer, or a menu command), a word put into or taken out of their own book, or the
// memory model's parameters fitted to the learner's answers. Its id
// is unique across computers: the install id of the computer it happened on and that computer's
// sequence number.
struct SyncEvent {
    enum class Kind { Level, OwnBookAdd, OwnBookRemove, Parameters };

    QString origin; // the install id: 32 lower-case hexadecimal digits
    qint64 seq = 0; // 1, 2, 3 … per origin, in the order they happened there
    qint64 at = 0;  // milliseconds since 1970, UTC
    Kind kind = Kind::Level;
    QString word;
    // A level change only: the levels (null: none), whether the word was known, what made it
    // ("review" or "menu") and a review's grade (null for a menu command or an old answer).
    QVariant levelBefore;
    QVariant levelAfter;
    bool known = false;
    QString source;
    QVariant grade;
    // The parameters only: the 21 numbers as weightsText() writes them. `word` names the model.
    QString weights;

    friend bool operator==(const SyncEvent&, const SyncEvent&) = default;
};

// Whether `a` is replayed before `b`: by time, ties broken by install id, then by sequence number.
bool replaysBefore(const SyncEvent& a, const SyncEvent& b);

// Whether `id` can be an install id.
bool isInstallId(const QString& id);
// A new random install id.
QString newInstallId();

// The union of two sets of events by id (an event both hold counts once), in the order the history
// replays them: by time, ties broken by install id, then by sequence number. Never asks anything:
// the same events give the same order on every computer.
std::vector<SyncEvent> mergeEvents(const std::vector<SyncEvent>& ours, const std::vector<SyncEvent>& theirs);

} // namespace kzw
