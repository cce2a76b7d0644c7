// Today's queue, the dictation check, the schedule's figures and the day-by-day progress: pure
// functions over a schedule, a history, a vocabulary and a clock.
#include "learning/dictation.h"
#include "learning/schedulestats.h"
#include "learning/todayqueue.h"
#include "testsupport/levelchanges.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// The vocabulary in list order; "b2" is listed twice (row ids 2 and 4).
const QStringList Vocabulary = {"a1", "b2", "c3", "b2", "d4", "e5", "f6"};

// Gives the queue two ways into the vocabulary: a lookup from word to row id, and a walk over the
// rows in list order. Row ids are the list index plus one, so a1 is 1 and f6 is 7. A word that is
// not listed gives nullopt, which is how a scheduled word can turn out to be gone.
VocabularyWords vocabularyWords() {
    return {[](const QString& word) -> std::optional<qint64> {
                // indexOf finds the first place, so "b2" always looks up as row 2; row 4 is met
                // only by walking the list.
                const qsizetype at = Vocabulary.indexOf(word);
                return at < 0 ? std::nullopt : std::optional<qint64>(at + 1);
            },
            [](const auto& visit) {
                // The walk hands over "b2" twice, as rows 2 and 4, so taking it once is left to
                // the visitor. A visitor that returns false ends the walk.
                for (qsizetype i = 0; i < Vocabulary.size(); ++i) {
                    if (!visit(i + 1, Vocabulary[i]))
                        return;
                }
            }};
}

// The texts carry no offset, so they are read as local time. Due times, first answers and the
// clock all come through here, which keeps the expected days the same in whatever time zone the
// tests run.
QDateTime local(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

// "word due first-answer", local times.
Schedule scheduleOf(const QStringList& entries) {
    // Each entry needs its three parts, with one blank between them; a shorter entry would index
    // past the end of the split list. A word given twice keeps the later entry.
    Schedule schedule;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(u' ');
        ScheduledWord word;
        word.card.state = fsrs::State::Review;
        word.card.due = local(parts[1]).toMSecsSinceEpoch();
        word.firstAnswer = local(parts[2]).toMSecsSinceEpoch();
        // The first answer also stands as the last review, and the state is Review, so these words
        // are past their learning steps. Stability keeps its default; a test that ranks words by
        // recall has to build its own cards.
        word.card.lastReview = word.firstAnswer;
        schedule.insert(parts[0], word);
    }
    return schedule;
}

// Turns the flags into text, one character for each, so that a comparison checks their number as
// well as their places, and a failure prints readably.
QString marks(const SpellingCheck& check) {
    QString text;
    for (const bool wrong : check.wrong)
        text += wrong ? u'x' : u'.';
    return text;
}

} // namespace

// QtTest runs each slot once for each row that the slot of the same name ending in _data adds, or
// once if there is none. The class has no fields and the tests pass in a fixed date or clock, so
// no test depends on another having run, nor on the day it runs.
class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void progressByDay_data() {
        QTest::addColumn<std::vector<LevelChange>>("history");
        QTest::addColumn<LevelCounts>("now");
        // Per day from the first: "one two three known notknown".
        QTest::addColumn<QStringList>("expected");
        const QDate d1(2026, 12, 1), d2(2026, 12, 2), d3(2026, 12, 3), d4(2026, 12, 4);
        // Without history there is still one row, today's, and it shows the present counts: the
        // second argument alone decides it.
        QTest::newRow("no history: today only")
            << std::vector<LevelChange>{} << LevelCounts{2, 1, 0} << QStringList{"2 1 0 0 0"};
        QTest::newRow("one day of answers")
            << std::vector<LevelChange>{recorded(d4, None, One, Answer::NotKnown),
                                        recorded(d4, One, Two, Answer::Known, 1)}
            << LevelCounts{0, 1, 0} << QStringList{"0 1 0 1 1"};
        // Day 1: two words put on level one; day 2 none; day 3: one of them moves to two, the other
        // to one again, a third word put on one; today (day 4): the level-two word is known again.
        QTest::newRow("days with and without answers")
            << std::vector<LevelChange>{recorded(d1, None, One, Answer::NotKnown),
                                        recorded(d1, None, One, Answer::NotKnown, 1),
                                        recorded(d3, One, Two, Answer::Known),
                                        recorded(d3, One, One, Answer::NotKnown, 1),
                                        recorded(d3, None, One, Answer::NotKnown, 2),
                                        recorded(d4, Two, Three, Answer::Known)}
            << LevelCounts{2, 0, 1} << QStringList{"2 0 0 0 2", "2 0 0 0 0", "2 1 0 1 2", "2 0 1 1 0"};
        // A level taken off through the menu after the answers: the history alone would go below zero.
        // Day 3: a word answered onto level one, another put on level three by the menu; today the
        // menu takes the first off again. Menu commands move the counts and are no answers.
        QTest::newRow("menu commands move the counts")
            << std::vector<LevelChange>{recorded(d3, None, One, Answer::NotKnown),
                                        commanded(d3, None, Three, 1), commanded(d4, One, None)}
            << LevelCounts{0, 0, 1} << QStringList{"1 0 1 0 1", "0 0 1 0 0"};
        // Today's row is the present 0 0 0, although the history leaves a word on level two.
        // Stepping back over One to Two from there gives one 1 and two -1; the row expected for
        // the day before has 0 in place of the -1.
        QTest::newRow("changes outside rounds never count below zero")
            << std::vector<LevelChange>{recorded(d3, None, One, Answer::NotKnown),
                                        recorded(d4, One, Two, Answer::Known)}
            << LevelCounts{0, 0, 0} << QStringList{"1 0 0 0 1", "0 0 0 1 0"};
    }
    void progressByDay() {
        QFETCH(std::vector<LevelChange>, history);
        QFETCH(LevelCounts, now);
        QFETCH(QStringList, expected);
        const QDate today(2026, 12, 4);
        // The namespace has to be written out: inside the class the plain name finds the test
        // slot, which hides the function. The same holds for the other slots here that share a
        // name with what they test.
        const auto days = kzw::progressByDay(history, now, today);
        QStringList got;
        for (const DayProgress& day : days)
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(day.levels.one)
                       .arg(day.levels.two)
                       .arg(day.levels.three)
                       .arg(day.known)
                       .arg(day.notKnown);
        // The rows are compared as text, so a day too many or too few fails as well as a wrong
        // number.
        QCOMPARE(got, expected);
        QCOMPARE(days.back().day, today);
        // The rows run without gaps up to today: four expected rows put the first on 4 December +
        // (1 - 4) days, which is 1 December. Days without answers must therefore have rows too.
        QCOMPARE(days.front().day, today.addDays(1 - qsizetype(expected.size())));
    }

    void streak_data() {
        QTest::addColumn<QList<int>>("studied"); // days before today with answers (0: today)
        QTest::addColumn<int>("streak");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing yet") << QList<int>{} << 0 << "过去一年学习了 0 天。今天学习，就开始新的连续记录。";
        QTest::newRow("today only") << QList<int>{0} << 1 << "过去一年学习了 1 天。已连续学习 1 天。";
        // Days 0, 1 and 2 follow one another and day 3 is missing, so the row is 3 long, while the
        // total also counts day 5 and gives 4.
        QTest::newRow("three days to today") << QList<int>{0, 1, 2, 5} << 3 << "过去一年学习了 4 天。已连续学习 3 天。";
        // Today without answers does not break the row, since the day is not over; it is counted
        // from yesterday and the text asks for today's study.
        QTest::newRow("not yet today: the row holds")
            << QList<int>{1, 2} << 2 << "过去一年学习了 2 天。已连续学习 2 天，今天学习就能继续。";
        // Here yesterday is missing as well as today, so nothing is left to continue and the
        // streak is 0, though two days still count towards the year.
        QTest::newRow("a day missed: the row is broken") << QList<int>{2, 3} << 0 << "过去一年学习了 2 天。今天学习，就开始新的连续记录。";
        QTest::newRow("more than a year ago is not counted") << QList<int>{0, 400} << 1 << "过去一年学习了 1 天。已连续学习 1 天。";
    }
    void streak() {
        QFETCH(QList<int>, studied);
        QFETCH(int, streak);
        QFETCH(QString, text);
        const QDate today(2027, 1, 3);
        std::vector<DayProgress> days;
        // Builds 501 days, oldest first and ending with today, including those without answers.
        // Going back 500 days puts day 400 in the input, so it has to be left out by its date and
        // not for want of a row.
        for (int back = 500; back >= 0; --back) {
            DayProgress day;
            day.day = today.addDays(-back);
            // Three answers on a studied day, so that counting answers instead of days would show
            // up: one studied day would then read as 3.
            day.known = studied.contains(back) ? 3 : 0;
            days.push_back(day);
        }
        QCOMPARE(currentStreak(days, today), streak);
        QCOMPARE(streakText(days, today), text);
    }

    void todayQueue_data() {
        QTest::addColumn<QStringList>("scheduled");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("newPerDay");
        QTest::addColumn<QList<qint64>>("due");
        QTest::addColumn<QList<qint64>>("fresh");
        const QString past = "2026-04-01T08:00:00";
        // Due means due before the day ends, not before the present minute: e5 at 23:30 is in, f6
        // at 00:30 tomorrow is out. The entries are given out of order to show the sorting. Only
        // b2 and d4 have no schedule, so they are the new words, rows 2 and 5.
        QTest::newRow("due and overdue first, most overdue first, then new words")
            << QStringList{"c3 2026-05-10T08:00:00 " + past, "a1 2026-05-01T08:00:00 " + past,
                           "e5 2026-05-10T23:30:00 " + past, "f6 2026-05-11T00:30:00 " + past}
            << "2026-05-10T09:00:00" << 2 << QList<qint64>{1, 3, 6} << QList<qint64>{2, 5};
        // Row 4 is "b2" again, so the fourth new word is d4 in row 5; the repeat must not use up a
        // place in the limit.
        QTest::newRow("the new-word limit, a word listed twice taken once")
            << QStringList{} << "2026-05-10T09:00:00" << 4 << QList<qint64>{} << QList<qint64>{1, 2, 3, 5};
        // Two of the three new words were already taken today, which leaves 3 - 2 = 1: c3, the
        // first unscheduled word in list order.
        QTest::newRow("words first answered today use up the allowance")
            << QStringList{"a1 2026-05-11T08:00:00 2026-05-10T08:00:00", "b2 2026-05-12T08:00:00 2026-05-10T08:10:00"}
            << "2026-05-10T09:00:00" << 3 << QList<qint64>{} << QList<qint64>{3};
        // 2 - 3 would be -1. The allowance has to stop at zero, because a negative limit could let
        // the scan run on through the list.
        QTest::newRow("more answered today than allowed: no new words, no less than none")
            << QStringList{"a1 2026-05-11T08:00:00 2026-05-10T08:00:00", "b2 2026-05-12T08:00:00 2026-05-10T08:10:00",
                           "c3 2026-05-12T08:00:00 2026-05-10T08:20:00"}
            << "2026-05-10T09:00:00" << 2 << QList<qint64>{} << QList<qint64>{};
        // The allowance is 20, but all six words are scheduled, so none is new. d4 falls due
        // exactly at midnight, which belongs to the next day.
        QTest::newRow("an empty day")
            << QStringList{"a1 2026-05-11T08:00:00 " + past, "b2 2026-05-12T08:00:00 " + past,
                           "c3 2026-06-01T08:00:00 " + past, "d4 2026-05-11T00:00:00 " + past,
                           "e5 2026-05-20T08:00:00 " + past, "f6 2026-05-20T08:00:00 " + past}
            << "2026-05-10T09:00:00" << 20 << QList<qint64>{} << QList<qint64>{};
        // One schedule read at two moments two seconds apart. Three words had their first answer
        // on the 10th, which is the whole allowance of 3 for that day.
        const QStringList aroundMidnight = {"a1 2026-05-11T07:00:00 2026-05-10T10:00:00",
                                            "b2 2026-05-12T07:00:00 2026-05-10T10:00:00",
                                            "c3 2026-05-12T07:00:00 2026-05-10T10:00:00",
                                            "d4 2026-05-12T07:00:00 " + past, "e5 2026-05-12T07:00:00 " + past};
        QTest::newRow("a second before midnight")
            << aroundMidnight << "2026-05-10T23:59:59" << 3 << QList<qint64>{} << QList<qint64>{};
        // The 11th has begun, so a1 counts as due though its time is 07:00, and yesterday's first
        // answers no longer use up the allowance. Of the three new words now allowed only f6, row
        // 7, is left.
        QTest::newRow("a second after midnight: due words and a new allowance")
            << aroundMidnight << "2026-05-11T00:00:01" << 3 << QList<qint64>{1} << QList<qint64>{7};
        // The lookup finds no row for "gone", so it is dropped although it is the most overdue.
        // With an allowance of 0 the new words stay empty.
        QTest::newRow("a word no longer in the vocabulary is left out")
            << QStringList{"gone 2026-05-09T08:00:00 " + past, "a1 2026-05-09T09:00:00 " + past}
            << "2026-05-10T09:00:00" << 0 << QList<qint64>{1} << QList<qint64>{};
    }
    void todayQueue() {
        QFETCH(QStringList, scheduled);
        QFETCH(QString, now);
        QFETCH(int, newPerDay);
        QFETCH(QList<qint64>, due);
        QFETCH(QList<qint64>, fresh);
        const TodayQueue queue = kzw::todayQueue(scheduleOf(scheduled), vocabularyWords(), newPerDay, local(now));
        QCOMPARE(QList<qint64>(queue.due.begin(), queue.due.end()), due);
        QCOMPARE(QList<qint64>(queue.fresh.begin(), queue.fresh.end()), fresh);
        QCOMPARE(queue.size(), int(due.size() + fresh.size()));
        const std::vector<qint64> order = queue.rowIds();
        // The round takes its cards in this order: the due words first, then the new ones.
        QCOMPARE(QList<qint64>(order.begin(), order.end()), due + fresh);
    }

    // A daily review limit: of the words in review due today, those least recalled now come, the
    // rest wait; words in their learning steps and new words are not limited.
    void reviewLimitTakesTheLeastRecalled_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<qint64>>("due");
        // a1..e5 are in review, last seen ten days ago, with stabilities 2, 40, 5, 80, 10 days;
        // f6 is in its learning steps. Least recalled first: a1, c3, e5, b2, d4.
        QTest::newRow("no limit") << 0 << QList<qint64>{1, 2, 5, 3, 6, 7};
        // A limit of 0 means no limit, as in the row before, and a limit above the five words in
        // review changes nothing either.
        QTest::newRow("above what is due") << 10 << QList<qint64>{1, 2, 5, 3, 6, 7};
        // Two of the five words in review are taken, a1 and c3. f6 comes on top of the limit
        // because it is in its learning steps.
        QTest::newRow("two") << 2 << QList<qint64>{1, 3, 7};
        // The limit chooses by recall, but the chosen words keep their order of due time: a1, c3,
        // e5 and b2 are taken, and come as a1, b2, c3, e5, or rows 1, 2, 3, 6, with f6 last.
        QTest::newRow("four") << 4 << QList<qint64>{1, 2, 3, 6, 7};
    }
    void reviewLimitTakesTheLeastRecalled() {
        QFETCH(int, limit);
        QFETCH(QList<qint64>, due);
        const QDateTime now = local("2026-05-10T09:00:00");
        const qint64 seen = now.addDays(-10).toMSecsSinceEpoch();
        Schedule schedule;
        // All were last seen at the same moment, so the chance of recall differs only by
        // stability: the lower, the sooner forgotten. d4 is listed before c3 so that the order of
        // due time and the order of recall differ.
        const std::pair<const char*, double> words[] = {{"a1", 2}, {"b2", 40}, {"d4", 80}, {"c3", 5}, {"e5", 10}};
        for (int i = 0; i < 5; ++i) {
            ScheduledWord word;
            word.card.state = fsrs::State::Review;
            word.card.stability = words[i].second;
            word.card.difficulty = 5;
            word.card.lastReview = seen;
            // a1 fell due five hours ago, at 04:00, and e5 one hour ago, at 08:00.
            word.card.due = now.addSecs(-3600 * (5 - i)).toMSecsSinceEpoch(); // due in the order listed
            word.firstAnswer = seen - 86'400'000;
            schedule.insert(QString::fromLatin1(words[i].first), word);
        }
        ScheduledWord learning;
        learning.card.state = fsrs::State::Learning;
        // Ten minutes ahead is still today, so f6 is due; it is later than the others and
        // therefore comes last.
        learning.card.due = now.addSecs(600).toMSecsSinceEpoch();
        learning.card.lastReview = now.toMSecsSinceEpoch();
        learning.firstAnswer = now.addDays(-1).toMSecsSinceEpoch();
        schedule.insert(QStringLiteral("f6"), learning);
        // With no new words allowed, only the due part of the queue is under test.
        const TodayQueue queue = kzw::todayQueue(schedule, vocabularyWords(), 0, now, limit);
        QCOMPARE(QList<qint64>(queue.due.begin(), queue.due.end()), due);
    }

    // The scan of the vocabulary stops once the new words are found.
    // Followed answer by answer, the count holds at every step what reading the whole schedule again
    // would give: words leaving the round, due again later today, new words answered inside and
    // outside the round, a word listed twice.
    void countFollowsAnswers_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("newPerDay");
        // The remainder gives new-word limits of 1, 2, 0, 1, 2, 0, so a day without new words is
        // followed too.
        for (const int seed : {1, 2, 3, 4, 5, 6})
            QTest::addRow("seed %d, %d new", seed, seed % 3) << seed << seed % 3;
    }
    void countFollowsAnswers() {
        QFETCH(int, seed);
        QFETCH(int, newPerDay);
        const QDateTime now = local("2026-03-10T09:00:00");
        // One word is due already, one this evening and one only in two days; b2, d4 and f6 start
        // out as new words.
        Schedule schedule = scheduleOf({"a1 2026-03-10T08:00:00 2026-03-01T10:00:00",
                                        "c3 2026-03-10T20:00:00 2026-03-02T10:00:00",
                                        "e5 2026-03-12T09:00:00 2026-03-03T10:00:00"});
        TodayCount count(schedule, vocabularyWords(), newPerDay, now);
        // The seed fixes the whole run of words and grades, so a row that fails does so again in
        // the same way.
        QRandomGenerator random{quint32(seed)};
        const Answer grades[] = {Answer::NotKnown, Answer::Hard, Answer::Known, Answer::Easy};
        for (int step = 0; step < 40; ++step) {
            const QString word = Vocabulary[int(random.bounded(qint64(Vocabulary.size())))];
            // The answers come a minute apart, the last at 09:39, while the clock given to both
            // queues stays at 09:00. All of it lies in one day, so the day never changes under the
            // count.
            const qint64 at = now.toMSecsSinceEpoch() + qint64(step) * 60'000;
            const auto before = schedule.constFind(word);
            const bool first = before == schedule.cend();
            // This has to come before the insert below: the pointer leads into the schedule, where
            // the insert overwrites the word's entry and may move it. A null pointer stands for a
            // word never answered before.
            const ScheduledWord after =
                scheduleAnswer(first ? nullptr : &*before, at, grades[random.bounded(4)]);
            schedule.insert(word, after);
            // Whether this was the first answer was noted before the insert; afterwards the word
            // is always found, and the count would not see that a new word had been used up.
            count.answered(word, after, first);
            // The full reading after each answer is the measure: the count must agree on the words
            // and their order, not just on how many there are.
            const TodayQueue expected = kzw::todayQueue(schedule, vocabularyWords(), newPerDay, now);
            QCOMPARE(count.queue().due, expected.due);
            QCOMPARE(count.queue().fresh, expected.fresh);
            QCOMPARE(count.size(), expected.size());
        }
    }

    void newWordsStopTheScan() {
        int visited = 0;
        VocabularyWords words = vocabularyWords();
        // A copy of the first walk, taken before the member is replaced. If the new walk called
        // words.forEach it would call itself without end.
        const auto all = words.forEach;
        words.forEach = [&](const auto& visit) {
            all([&](qint64 id, const QString& word) {
                ++visited;
                return visit(id, word);
            });
        };
        kzw::todayQueue({}, words, 2, local("2026-05-10T09:00:00"));
        // The visitor has to refuse at the second word itself: a1 and b2 fill the limit of 2, and
        // stopping one call later would make this 3.
        QCOMPARE(visited, 2);
    }

    void midnight() {
        QCOMPARE(nextMidnight(local("2026-05-10T09:00:00")), local("2026-05-11T00:00:00"));
        QCOMPARE(nextMidnight(local("2026-12-31T23:59:59")), local("2027-01-01T00:00:00"));
        // The midnight is that of the time's own offset, not of the machine: at +08:00 the 11th
        // begins at 16:00 UTC on the 10th.
        const QDateTime offset = QDateTime(QDate(2026, 5, 10), QTime(23, 0), Qt::OffsetFromUTC, 8 * 3600);
        QCOMPARE(nextMidnight(offset).toMSecsSinceEpoch(),
                 QDateTime(QDate(2026, 5, 10), QTime(16, 0), Qt::UTC).toMSecsSinceEpoch());
    }

    void spelling_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("exact") << "abandon" << "abandon" << true << ".......";
        QTest::newRow("letter case and blanks around") << "  AbanDON\t" << "abandon" << true << ".......";
        // The stored word is trimmed before marking, so there are seven marks and not nine.
        QTest::newRow("blanks around the stored word") << "abandon" << " abandon " << true << ".......";
        QTest::newRow("one wrong letter") << "abandan" << "abandon" << false << ".....x.";
        // Marks belong to the letters of the stored word. The missing a, its third letter, is
        // marked, and the letters after it still count as right although they stand one place
        // earlier in what was typed.
        QTest::newRow("a letter left out") << "abndon" << "abandon" << false << "..x....";
        // An extra letter has no place of its own in the word, so the mark falls on a letter next
        // to it, here the o.
        QTest::newRow("a letter too many") << "abandonn" << "abandon" << false << ".....x.";
        QTest::newRow("two letters swapped") << "abnadon" << "abandon" << false << "..xx...";
        QTest::newRow("empty") << "" << "abandon" << false << "xxxxxxx";
        QTest::newRow("blanks only") << "   " << "abandon" << false << "xxxxxxx";
        QTest::newRow("a blank inside is a letter") << "ice cream" << "ice-cream" << false << "...x.....";
        // Both words contain an a and an e, but too far out of place to count, so all five letters
        // are marked.
        QTest::newRow("another word") << "zeal" << "abide" << false << "xxxxx";
    }
    void spelling() {
        QFETCH(QString, typed);
        QFETCH(QString, word);
        QFETCH(bool, correct);
        QFETCH(QString, wrong);
        const SpellingCheck check = checkSpelling(typed, word);
        QCOMPARE(check.correct, correct);
        // Dictation gives only these two grades in the rows above; even one wrong letter is an
        // answer not known.
        QCOMPARE(check.answer(), correct ? Answer::Known : Answer::NotKnown);
        QCOMPARE(marks(check), wrong);
    }

    void markedSpellingEscapes() {
        const QString word = "a<b";
        const QString html = markedSpelling(word, checkSpelling("a<c", word));
        QVERIFY(html.startsWith("a&lt;"));
        QVERIFY(html.contains("<u>"));
        // The word's own "<" followed by b would read as a tag if it went into the HTML unescaped.
        // The b is also the wrong letter, so the mark must go around it without undoing the
        // escaping.
        QVERIFY(!html.contains("<b"));
    }

    void duePerDay() {
        const QDateTime now = local("2026-05-10T09:00:00");
        const QString past = "2026-04-01T08:00:00";
        // Place 0 is 10 May together with what is overdue, so 8 June is place 29, the last of the
        // 30, and 9 June falls outside.
        const Schedule schedule = scheduleOf({"a1 2026-05-02T08:00:00 " + past, "b2 2026-05-10T23:00:00 " + past,
                                              "c3 2026-05-11T00:10:00 " + past, "d4 2026-06-08T08:00:00 " + past,
                                              "e5 2026-06-09T08:00:00 " + past});
        std::vector<int> expected(30, 0);
        expected[0] = 2;  // overdue and due later today
        expected[1] = 1;
        expected[29] = 1; // the 30th day; the 31st is not shown
        QCOMPARE(kzw::duePerDay(schedule, now, 30), expected);
    }

    // Only answers to words that were due count, and only those of the last 30 days.
    void trueRetention() {
        const QDateTime now = local("2026-05-30T20:00:00");
        // The levels are left empty: retention is worked out from the times and the answers alone.
        const auto at = [&](const QString& word, int daysBefore, Answer answer) {
            return LevelChange{now.addDays(-daysBefore), word, {}, {}, answer};
        };
        // "Easy" on a new word schedules it 8 days later.
        const std::vector<LevelChange> history = {
            at("old", 40, Answer::Easy), at("old", 31, Answer::Known),         // due, but too long ago
            at("lost", 20, Answer::Easy), at("lost", 10, Answer::NotKnown),    // due and forgotten
            at("kept", 20, Answer::Easy), at("kept", 12, Answer::Hard),        // due that day, remembered
            at("early", 5, Answer::Easy), at("early", 4, Answer::Known),       // not due yet
            at("new", 2, Answer::Known), at("new", 1, Answer::Known),          // still learning
        };
        // "lost" and "kept" were first answered 20 days ago and fell due 12 days ago. They make
        // the two reviews, and Hard counts as remembered, so the rate is 1 of 2. "early" was due 3
        // days from now and answered 4 days ago.
        const Retention retention = kzw::trueRetention(history, now, 30);
        QCOMPARE(retention.reviews, 2);
        QCOMPARE(retention.remembered, 1);
        QCOMPARE(*retention.rate(), 0.5);
        QCOMPARE(retentionText(retention, 30), QStringLiteral("近 30 天的实际记忆率 50.0%（到期复习 2 次，记住 1 次）；目标记忆率 90%。"));
        // Without reviews there is no rate at all, which differs from a rate of 0, where
        // everything was forgotten.
        QVERIFY(!kzw::trueRetention({}, now, 30).rate());
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
