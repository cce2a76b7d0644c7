// The study plan's own logic: what it asks of a day and how a missed day re-plans, the footer,
// keeping a plan per book, the learner's pace, and whether the minutes suffice.

#include "learning/studyplan.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;

namespace {

// The word and the grade are the same each time and the levels are empty, so only the time between
// answers can affect the pace.
LevelChange answerAt(const QDateTime& at) {
    return {at, QStringLiteral("w"), QVariant(), QVariant(), Answer::Known};
}

} // namespace

class TestStudyPlan : public QObject {
    Q_OBJECT
private slots:
    void planToday_data() {
        QTest::addColumn<int>("daysToExam"); // -1000: no exam
        QTest::addColumn<int>("wordsLeft");
        QTest::addColumn<int>("newWords");
        // The figure fits a plan that keeps the last 14 days free of new words: 7504 / (100 - 14)
        // = 87.3, rounded up to 88. Rounding down would leave words over at the end.
        QTest::newRow("GRE, exam in 100 days") << 100 << 7504 << 88;
        // 7504 / 85 = 88.3, so 89. Nothing is stored about the missed day; the new figure follows
        // from the words left and the date.
        QTest::newRow("a day missed: the same words, a day less") << 99 << 7504 << 89;
        // With 10 days left there are no 14 to keep free, so all of them are used: 37 / 10 = 3.7,
        // rounded up to 4.
        QTest::newRow("in the last two weeks: spread up to the exam") << 10 << 37 << 4;
        QTest::newRow("the day before the exam: all that is left") << 1 << 37 << 37;
        // No day is left to spread the words over, so the pace of 25 applies as if there were no
        // exam.
        QTest::newRow("the exam day: the plan's pace") << 0 << 37 << 25;
        QTest::newRow("the exam is past: the plan's pace") << -3 << 37 << 25;
        QTest::newRow("nothing left") << 100 << 0 << 0;
        QTest::newRow("no exam: the learner's pace") << -1000 << 7504 << 25;
        QTest::newRow("no exam, fewer left than the pace") << -1000 << 7 << 7;
    }
    void planToday() {
        QFETCH(int, daysToExam);
        QFETCH(int, wordsLeft);
        QFETCH(int, newWords);
        const QDate today(2027, 1, 3);
        StudyPlan plan;
        plan.newPerDay = 25;
        if (daysToExam != -1000)
            plan.exam = today.addDays(daysToExam);
        const PlanToday day = kzw::planToday(plan, wordsLeft, today);
        QCOMPARE(day.newWords, newWords);
        // A past exam still reports its days, as a negative number; only a plan without an exam
        // has none. The footer needs this to tell the two apart.
        QCOMPARE(day.daysToExam.has_value(), daysToExam != -1000);
    }

    void footer_data() {
        QTest::addColumn<int>("daysToExam"); // -1000: no exam
        QTest::addColumn<QString>("text");
        QTest::newRow("an exam ahead") << 86 << "距考试 86 天 · 今日新词 35 · 复习 120";
        QTest::newRow("the exam day") << 0 << "距考试 0 天 · 今日新词 35 · 复习 120";
        QTest::newRow("after the exam") << -2 << "考试已过 · 今日新词 35 · 复习 120";
        QTest::newRow("no exam") << -1000 << "今日新词 35 · 复习 120";
    }
    void footer() {
        QFETCH(int, daysToExam);
        QFETCH(QString, text);
        // The plan's own count of new words is left unset: the 35 and 120 shown come from the
        // arguments.
        PlanToday day;
        if (daysToExam != -1000)
            day.daysToExam = daysToExam;
        QCOMPARE(planFooter(day, 35, 120), text);
    }

    void keptPerBook() {
        QTemporaryDir folder;
        const QString path = folder.filePath("kzw/learning.ini");
        // No file exists yet, nor its kzw folder, and loading gives no plan rather than a default
        // one. The first save has to create both.
        QVERIFY(!StudyPlan::load(path, "ky"));
        StudyPlan ky;
        ky.exam = QDate(2027, 12, 23);
        ky.minutesPerDay = 45;
        ky.save(path, "ky");
        StudyPlan ielts;
        ielts.newPerDay = 40;
        ielts.save(path, "ielts");
        // Saving the second book must leave the first one's plan as it was; both live in one file,
        // each in its own section.
        QCOMPARE(StudyPlan::load(path, "ky"), std::optional(ky));
        QCOMPARE(StudyPlan::load(path, "ielts"), std::optional(ielts));
        // The file exists by now, but a book without a section still has no plan.
        QVERIFY(!StudyPlan::load(path, "gre"));
        // Values out of range fall back to the defaults.
        QSettings file(path, QSettings::IniFormat);
        file.setValue("plan_gre/minutes", -5);
        file.setValue("plan_gre/newPerDay", "many");
        file.setValue("plan_gre/exam", "not a date");
        // Writes the values out before the load below, which opens the file for itself.
        file.sync();
        // The section exists, so there is a plan, and each bad value is replaced on its own by the
        // default.
        QCOMPARE(StudyPlan::load(path, "gre"), std::optional(StudyPlan{}));
    }

    void secondsPerAnswer_data() {
        QTest::addColumn<QList<int>>("gaps"); // seconds between answers
        QTest::addColumn<double>("seconds");
        QList<int> steady(40, 6);
        QTest::newRow("a steady pace") << steady << 6.0;
        QList<int> withBreaks = steady;
        // A plain average would be ruined by these: 40 gaps of 6 seconds and the four breaks make
        // 90930 / 44, about 2067 seconds. Even the 90 seconds must not show.
        withBreaks << 3600 << 600 << 90 << 86400;
        QTest::newRow("breaks between rounds do not count") << withBreaks << 6.0;
        // Ten gaps are too few to judge by, so the result is the fixed 8 and not the 3 measured.
        QTest::newRow("too few answers: eight seconds") << QList<int>(10, 3) << 8.0;
    }
    void secondsPerAnswer() {
        QFETCH(QList<int>, gaps);
        QFETCH(double, seconds);
        QDateTime at(QDate(2027, 1, 3), QTime(9, 0));
        // Gaps lie between answers, so the history starts with one and ends up one longer than the
        // list.
        std::vector<LevelChange> history{answerAt(at)};
        for (const int gap : gaps)
            history.push_back(answerAt(at = at.addSecs(gap)));
        QCOMPARE(kzw::secondsPerAnswer(history), seconds);
    }

    // The forecast answers as the learner does: their first answers' and recalled answers' shares.
    void answerSharesAreTheLearners() {
        std::vector<LevelChange> history;
        const QDateTime at(QDate(2027, 1, 3), QTime(9, 0));
        for (int i = 0; i < 100; ++i) { // first answers: again 50, good 50; then easy 30, hard 70
            history.push_back({at, QStringLiteral("w%1").arg(i), QVariant(), QVariant(), i % 2 ? Answer::Known : Answer::NotKnown});
            // Both answers to a word carry the same time, so only their order in the history makes
            // this one the later.
            history.push_back({at, QStringLiteral("w%1").arg(i), QVariant(), QVariant(), i < 30 ? Answer::Easy : Answer::Hard});
        }
        fsrs::PlanRequest request;
        takeAnswerShares(history, request);
        // The four places are again, hard, good, easy; the recalled shares below leave out again
        // and hold hard, good, easy.
        QCOMPARE(request.firstRatings, (std::array<double, 4>{0.5, 0, 0.5, 0}));
        QCOMPARE(request.recalledRatings, (std::array<double, 3>{0.7, 0, 0.3}));
        fsrs::PlanRequest few;
        // The first 40 entries are two answers each to 20 words, too few to go by, so the request
        // keeps its default shares.
        takeAnswerShares({history.begin(), history.begin() + 40}, few);
        QCOMPARE(few.firstRatings, fsrs::PlanRequest{}.firstRatings);
    }

    // A plan whose busiest day needs more minutes than given says so, with the earliest exam day
    // that fits, which is later than the one planned; with minutes enough it says nothing.
    void minutesThatDoNotSuffice() {
        const QDate today(2027, 1, 3);
        StudyPlan plan;
        plan.exam = today.addDays(60);
        fsrs::PlanRequest base;
        base.start = QDateTime(today, QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
        base.runs = 2;
        plan.minutesPerDay = 600;
        const PlanOutlook easy = planOutlook(plan, 3000, today, base);
        QVERIFY(easy.fits);
        QVERIFY(planWarning(plan, easy).isEmpty());
        QCOMPARE(int(easy.days.size()), 60);
        QVERIFY(easy.finish && *easy.finish <= *plan.exam);
        // 3000 words over 60 - 14 = 46 days make 65.2, rounded up to 66, the same reckoning as for
        // a single day.
        QVERIFY2(planSummary(plan, easy, "考研").contains(QStringLiteral("每天新词 66 个")), qPrintable(planSummary(plan, easy, "考研")));

        // Only the minutes change; the words, dates and start stay the same, so the different
        // outcome comes from the minutes alone.
        plan.minutesPerDay = 30;
        const PlanOutlook hard = planOutlook(plan, 3000, today, base);
        QVERIFY(!hard.fits);
        QVERIFY(hard.peakMinutes > 30);
        // The day is optional, so it is checked before it is read; the warning below has to name
        // this very date.
        QVERIFY(hard.earliestFittingExam && *hard.earliestFittingExam > *plan.exam);
        const QString warning = planWarning(plan, hard);
        QVERIFY2(warning.contains(hard.earliestFittingExam->toString(QStringLiteral("yyyy年M月d日"))), qPrintable(warning));
    }
};

QTEST_GUILESS_MAIN(TestStudyPlan)
#include "tst_studyplan.moc"
