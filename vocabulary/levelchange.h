#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kzw {

// The learner's answer to one card: "认识", "不认识", "模糊" (known with effort) or "简单" (known at
// once). Their numbers are the memory model's grades.
enum class Answer { NotKnown = 1, Hard = 2, Known = 3, Easy = 4 };

// Whether the answer says the word was remembered (every answer but "不认识").
inline bool remembered(Answer answer) {
    return answer != Answer::NotKnown;
}

// The level a word moves to after an answer, as a colour value or null (no level):
//  - not known: level one, whatever it was;
//  - hard: the level stays as it is;
//  - known: one level lighter (one, two, three, then no level);
//  - easy: off every level at once.
// A word without a level stays without one on every answer but "不认识", and a colour that is none
// of the three levels is left as it is.
QVariant levelAfterAnswer(const QVariant& before, Answer answer);

// Where a level change came from: an answer in a review round or a command of the list's menu.
enum class LevelSource { Review, Menu };

// One level change as it was written. `answer` means something for review answers only.
struct LevelChange {
    QDateTime at;
    QString word;
    QVariant before; // the level before the change (null: none)
    QVariant after;  // the level after it
    Answer answer = Answer::Known;
    LevelSource source = LevelSource::Review;
};

} // namespace kzw
