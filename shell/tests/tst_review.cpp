// Review rounds from the main window: the cards by keys and by buttons, levels written as answered
// and followed by the grid, stopping early, an empty list, and the progress window afterwards.
#include "learning/learningcontroller.h"
#include "learning/learningsettings.h"
#include "learning/progresswindow.h"
#include "learning/reviewdialog.h"
#include "shell/mainwindow.h"
#include "shell/wordgrid.h"
#include "shell/wordlistcontroller.h"
#include "shell/wordlistmodel.h"
#include "testsupport/accessibletree.h"
#include "testsupport/fixtures.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/webtestmain.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/tests/simulatedlearner.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"
#include "vocabulary/wordstatements.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QString levelValueText(const QVariant& color) {
    return color.isNull() ? QStringLiteral("none") : QString::number(color.toLongLong());
}

// What a test saw of the round's window while it ran.
struct Seen {
    QStringList words;
    QStringList progress;
    QStringList glosses;
    bool answersDisabledBeforeReveal = true;
    QString summary;
    bool summaryShown = false;
    bool active = true;
    bool closedByEsc = false;
    bool focusInPage = false;
};

// Makes the round's window active, as the keys need; the answers below record what they see and
// never return early, so a failing check cannot leave the modal window open.
bool activate(QWidget* dialog) {
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog);
}

// A key as the desktop delivers it: to the widget that has the focus (the card's page may have
// taken it), after letting a page that is loading settle.
void press(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::qWait(50);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == dialog ? focus : dialog, key, modifiers);
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // abandon: level one, abide: none, bear: level three, blame: level two.
        QList<WordRow> rows = {word("abandon", level::One), word("abide"), word("bear", level::Three),
                               word("blame", level::Two)};
        for (WordRow& row : rows)
            row.details = QString(row.word.toString() + QStringLiteral(" 的词义\r\n第二行"));
        writeStores(m_dir->path(), rows);
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_window = &m_fixture->start();
        QVERIFY(m_fixture->show());
    }
    void cleanup() {
        m_fixture.reset();
        m_dir.reset();
    }

    // "优化记忆参数": a progress dialog while the model is fitted to the learner's answers on a
    // worker thread, then what came of it; the history keeps the new parameters and the schedule
    // goes on with them. With too few answers it says so and nothing changes.
    void optimizingTheMemoryModel_data() {
        QTest::addColumn<int>("answers");
        QTest::addColumn<QString>("said");
        QTest::newRow("a learner's months") << 4000 << "预测误差 RMSE";
        QTest::newRow("a first day") << 40 << "复习记录还太少";
    }
    void optimizingTheMemoryModel() {
        QFETCH(int, answers);
        QFETCH(QString, said);
        LearnerSetup learner;
        learner.truth[2] = 5;
        learner.truth[20] = 0.3;
        learner.answers = answers;
        std::vector<LevelChange> lines;
        for (const fsrs::TimedAnswer& a : simulateLearner(learner))
            lines.push_back({QDateTime::fromMSecsSinceEpoch(a.at), QStringLiteral("w%1").arg(a.word), QVariant(),
                             QVariant(), Answer(int(a.rating))});
        ProgressLog(m_fixture->parts.progressPath).append(lines);

        m_window->findChild<QAction*>("actoptimize")->trigger();
        auto* dialog = m_window->findChild<QProgressDialog*>("dlgoptimize");
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QStringLiteral("正在按你的复习记录优化记忆参数…"));
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->messages->shown.size(), 1, 20000);
        QVERIFY2(m_fixture->messages->shown.first().text.contains(said), qPrintable(m_fixture->messages->shown.first().text));
        QTRY_VERIFY(!m_window->findChild<QProgressDialog*>("dlgoptimize"));
        ProgressLog* history = m_fixture->session().history();
        QCOMPARE(history->memoryParameters() != fsrs::defaultWeights(), answers > 100);
        QCOMPARE(history->schedule(), replaySchedule(history->history(), memoryModelWith(history->memoryParameters())));
    }

    // The model is fitted by itself after a round once a thousand answers have come since the last
    // fit, quietly: a line in the status bar, no dialog; the next round does not fit again.
    void theModelIsFittedByItselfAfterEnoughAnswers() {
        LearnerSetup learner;
        learner.truth[2] = 5;
        learner.truth[20] = 0.3;
        learner.answers = 4000;
        std::vector<LevelChange> lines;
        for (const fsrs::TimedAnswer& a : simulateLearner(learner))
            lines.push_back({QDateTime::fromMSecsSinceEpoch(a.at), QStringLiteral("w%1").arg(a.word), QVariant(),
                             QVariant(), Answer(int(a.rating))});
        ProgressLog(m_fixture->parts.progressPath).append(lines);
        QSignalSpy fitted(&learning(*m_window), &LearningController::memoryFitted);
        for (int round = 0; round < 2; ++round) {
            whenModal([](QWidget* dialog) { dialog->close(); }, QStringLiteral("frmreview"));
            m_window->findChild<QAction*>("actreview")->trigger();
            QVERIFY(!m_window->findChild<QProgressDialog*>("dlgoptimize"));
            if (round == 0) {
                QVERIFY2(fitted.wait(20000), qPrintable(m_fixture->messages->shown.isEmpty() ? QString() : m_fixture->messages->shown.first().text));
                QVERIFY(m_window->statusBar()->currentMessage().contains(QStringLiteral("预测误差 RMSE")));
            }
        }
        QTest::qWait(300);
        QCOMPARE(fitted.size(), 1);
        QVERIFY(m_fixture->messages->shown.isEmpty());
        QVERIFY(m_fixture->session().history()->memoryParameters() != fsrs::defaultWeights());
        QCOMPARE(LearningSettings::load(LearningSettings::pathFor(m_fixture->parts.progressPath)).linesAtLastFit,
                 qint64(lines.size()));
    }

    // Answers given by keys or by buttons do the same: each is written at once and the grid follows.
    void round_data() {
        QTest::addColumn<bool>("keys");
        QTest::newRow("keys") << true;
        QTest::newRow("buttons") << false;
    }
    void round() {
        QFETCH(bool, keys);
        const QList<Answer> answers = {Answer::Known, Answer::NotKnown, Answer::Hard, Answer::Easy};
        const QMap<Answer, std::pair<Qt::Key, const char*>> controls = {
            {Answer::Known, {Qt::Key_1, "btnknown"}},
            {Answer::NotKnown, {Qt::Key_2, "btnunknown"}},
            {Answer::Hard, {Qt::Key_3, "btnhard"}},
            {Answer::Easy, {Qt::Key_4, "btneasy"}}};
        Seen seen;
        whenModal(
            [&](QWidget* dialog) {
                seen.active = activate(dialog);
                for (Answer answer : answers) {
                    seen.words << dialog->findChild<QLabel*>("lblword")->text();
                    seen.progress << dialog->findChild<QLabel*>("lblprogress")->text();
                    auto* known = dialog->findChild<QAbstractButton*>("btnknown");
                    seen.answersDisabledBeforeReveal &= !known->isEnabled();
                    if (keys) {
                        press(dialog, Qt::Key_1); // before the reveal: ignored
                        press(dialog, Qt::Key_Space);
                    } else {
                        dialog->findChild<QAbstractButton*>("btnreveal")->click();
                    }
                    seen.glosses << dialog->findChild<QPlainTextEdit*>("memgloss")->toPlainText();
                    if (keys)
                        press(dialog, controls[answer].first);
                    else
                        dialog->findChild<QAbstractButton*>(controls[answer].second)->click();
                }
                seen.summary = dialog->findChild<QLabel*>("lblsummary")->text();
                seen.summaryShown = dialog->findChild<QLabel*>("lblsummary")->isVisible();
                press(dialog, Qt::Key_Escape);
                if (dialog->isVisible())
                    dialog->close();
            },
            QStringLiteral("frmreview"));
        grid()->setCurrentIndex(grid()->model()->index(1, WordListModel::WordColumn));
        startRound(false);

        QVERIFY(seen.active);
        QVERIFY(seen.summaryShown);
        QCOMPARE(grid()->currentIndex().row(), 1); // the learner's row, whatever the round answered
        QCOMPARE(seen.words, (QStringList{"abandon", "abide", "bear", "blame"}));
        QCOMPARE(seen.progress.first(), QStringLiteral("第 1 / 4 个"));
        QVERIFY(seen.answersDisabledBeforeReveal);
        QCOMPARE(seen.glosses.first(), QStringLiteral("abandon 的词义\n第二行"));
        QCOMPARE(seen.summary, QStringLiteral("本轮复习结束：认识 3 个，不认识 1 个。"));
        QVERIFY(m_fixture->messages->shown.isEmpty());

        // Known: one → two; not known: none → one; hard: three stays; easy: two → none. The grid shows
        // it without a re-run.
        const QStringList expected = {levelValueText(level::Two), levelValueText(level::One),
                                      levelValueText(level::Three), levelValueText({})};
        QStringList stored, shown;
        for (int row = 0; row < 4; ++row) {
            stored << levelValueText(m_fixture->session().list().query().valueAt(row, "color").value);
            shown << levelValueText(
                grid()->model()->index(row, WordListModel::SwatchColumn).data(WordListModel::LevelColorRole));
        }
        QCOMPARE(stored, expected);
        QCOMPARE(shown, expected);
        const ProgressLog log(progressPath());
        QCOMPARE(int(log.history().size()), 4);
        QCOMPARE(log.history()[2].answer, Answer::Hard);
        QCOMPARE(log.schedule().size(), 4); // every answered word is scheduled
    }

    // Today's round: its count on the list's button, new words up to the day's number, an empty day
    // said so, and due words first once their day comes.
    void todaysRound() {
        auto now = std::make_shared<QDateTime>(QDate(2026, 3, 1), QTime(12, 0));
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_fixture->parts.clock = [now] { return *now; };
        LearningSettings settings;
        settings.newPerDay = 3;
        settings.save(LearningSettings::pathFor(progressPath()));
        m_window = &m_fixture->start();
        QVERIFY(m_fixture->show());
        auto* today = m_window->findChild<QAbstractButton*>("btntoday");
        QVERIFY(today);
        QTRY_COMPARE(today->text(), QStringLiteral("今日 3"));

        QStringList words;
        QStringList counts; // the button's text after each answer
        const auto answerAll = [&](Answer answer) {
            whenModal(
                [&, answer](QWidget* dialog) {
                    while (dialog->findChild<QAbstractButton*>("btnreveal")->isVisible() &&
                           dialog->findChild<QAbstractButton*>("btnreveal")->isEnabled()) {
                        words << dialog->findChild<QLabel*>("lblword")->text();
                        dialog->findChild<QAbstractButton*>("btnreveal")->click();
                        dialog->findChild<QAbstractButton*>(answer == Answer::Easy ? "btneasy" : "btnknown")->click();
                        counts << today->text();
                    }
                    dialog->findChild<QAbstractButton*>("btnclose")->click();
                },
                QStringLiteral("frmreview"));
        };
        answerAll(Answer::Easy);
        m_window->findChild<QAction*>("acttoday")->trigger();
        QCOMPARE(words, (QStringList{"abandon", "abide", "bear"}));
        // Learnt for days, and no more new words today: the count falls with every answer.
        QCOMPARE(counts, (QStringList{"今日 2", "今日 1", "今日 0"}));

        today->click();
        QCOMPARE(m_fixture->messages->shown.size(), 1);
        QCOMPARE(m_fixture->messages->shown.last().text, QStringLiteral("今天没有需要复习的单词。"));

        // Nine days later all three are due, and the day brings the last new word.
        *now = now->addDays(9);
        learning(*m_window).refreshToday();
        QCOMPARE(today->text(), QStringLiteral("今日 4"));
        words.clear();
        answerAll(Answer::Known);
        today->click();
        QCOMPARE(words, (QStringList{"abandon", "abide", "bear", "blame"}));
    }

    // Dictation: the card gives the meaning and the sound, the learner types; a match is known, a
    // miss shows the right spelling and is not known. What was typed is kept nowhere.
    void dictationRound() {
        m_window->findChild<QCheckBox*>("chkdictation")->setChecked(true);
        struct Card {
            QString gloss, verdict, word, wordName;
        };
        QList<Card> cards;
        bool typingKeysWork = false;
        whenModal(
            [&](QWidget* dialog) {
                activate(dialog);
                auto* spelling = dialog->findChild<QLineEdit*>("edtspelling");
                for (const QString& typed : {QStringLiteral(" Abandon "), QStringLiteral("abyde 1 2")}) {
                    Card card;
                    card.gloss = dialog->findChild<QPlainTextEdit*>("memgloss")->toPlainText();
                    QTest::keyClicks(spelling, typed);
                    typingKeysWork |= spelling->text() == typed; // digits and blanks are typed, not answers
                    QTest::keyClick(spelling, Qt::Key_Return);
                    card.verdict = dialog->findChild<QLabel*>("lblverdict")->text();
                    card.word = dialog->findChild<QLabel*>("lblword")->text();
                    card.wordName = accessibleName(dialog->findChild<QLabel*>("lblword"));
                    cards << card;
                    QTest::keyClick(spelling, Qt::Key_Return); // on to the next card
                }
                press(dialog, Qt::Key_Escape);
                if (dialog->isVisible())
                    dialog->close();
            },
            QStringLiteral("frmreview"));
        m_window->findChild<QAbstractButton*>("btnreview")->click();

        QCOMPARE(cards.size(), 2);
        QVERIFY(typingKeysWork);
        QCOMPARE(cards[0].gloss, QStringLiteral("abandon 的词义\n第二行"));
        QCOMPARE(cards[0].verdict, QStringLiteral("拼写正确。"));
        QCOMPARE(cards[1].verdict, QStringLiteral("拼写有误：正确拼写是“abide”，你写的是“abyde 1 2”。"));
        QVERIFY(cards[1].word.contains(QStringLiteral("<u>")));
        QCOMPARE(cards[1].wordName, QStringLiteral("abide"));
        QCOMPARE(m_fixture->speaker->spoken.mid(0, 2), (QStringList{"abandon", "abide"}));
        QCOMPARE(levelValueText(m_fixture->session().list().query().valueAt(0, "color").value),
                 levelValueText(level::Two)); // known
        QCOMPARE(levelValueText(m_fixture->session().list().query().valueAt(1, "color").value),
                 levelValueText(level::One)); // not known
        for (const QString& file : {progressPath(), m_fixture->session().shelf().path()}) {
            QFile stored(file);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QVERIFY2(!stored.readAll().contains("abyde"), qPrintable(file));
        }
    }

    // While a written round runs, the list beside it shows none of the words, to the eye or to a
    // screen reader, in either order; afterwards the list is back as it was, at the learner's row.
    void writtenRoundHidesTheList_data() {
        QTest::addColumn<bool>("shuffled");
        QTest::newRow("in the list's order") << false;
        QTest::newRow("shuffled") << true;
    }
    void writtenRoundHidesTheList() {
        QFETCH(bool, shuffled);
        m_window->findChild<QCheckBox*>("chkdictation")->setChecked(true);
        m_window->findChild<QCheckBox*>("chkshuffle")->setChecked(shuffled);
        grid()->setCurrentIndex(grid()->model()->index(2, WordListModel::WordColumn)); // bear
        const QStringList words{"abandon", "abide", "bear", "blame"};
        const auto wordsReachable = [&] {
            QStringList found;
            for (const QString& name : namesBelow(QAccessible::queryAccessibleInterface(m_window))) {
                if (words.contains(name))
                    found << name;
            }
            return found;
        };
        QVERIFY(!wordsReachable().isEmpty()); // the walk does find the list's words
        QStringList duringRound;
        bool gridShown = true;
        QString note;
        whenModal(
            [&](QWidget* dialog) {
                activate(dialog);
                auto* spelling = dialog->findChild<QLineEdit*>("edtspelling");
                for (int card = 0; card < 4; ++card) {
                    duringRound << wordsReachable();
                    gridShown = gridShown && grid()->isVisible();
                    QTest::keyClicks(spelling, QStringLiteral("guess"));
                    QTest::keyClick(spelling, Qt::Key_Return); // not known: the word's level moves
                    QTest::keyClick(spelling, Qt::Key_Return); // on to the next card
                }
                note = m_window->findChild<QLabel*>("lblwordshidden")->text();
                press(dialog, Qt::Key_Escape);
                if (dialog->isVisible())
                    dialog->close();
            },
            QStringLiteral("frmreview"));
        m_window->findChild<QAbstractButton*>("btnreview")->click();
        QCOMPARE(duringRound, QStringList());
        QVERIFY(!gridShown);
        QCOMPARE(note, QStringLiteral("默写进行中，单词列表暂时隐藏。"));
        QVERIFY(grid()->isVisible());
        QVERIFY(!m_window->findChild<QLabel*>("lblwordshidden")->isVisible());
        QCOMPARE(grid()->currentIndex().row(), 2);
        QVERIFY(wordsReachable().contains("bear"));
    }

    // Esc stops the round and shows what was answered; a second Esc closes the window. So it does
    // after a click into the card's page, which gives the web engine the focus.
    void escStopsEarly_data() {
        QTest::addColumn<bool>("clickIntoThePage");
        QTest::newRow("keys only") << false;
        QTest::newRow("after a click into the card's page") << true;
    }
    void escStopsEarly() {
        QFETCH(bool, clickIntoThePage);
        Seen seen;
        whenModal(
            [&](QWidget* dialog) {
                seen.active = activate(dialog);
                press(dialog, Qt::Key_Space);
                QTest::qWait(500);                            // the card's page loads
                press(dialog, Qt::Key_2, Qt::KeypadModifier); // the number pad's 2
                if (clickIntoThePage) {
                    auto* page = dialog->findChild<QWidget*>("wbcard");
                    QWidget* surface = page && page->focusProxy() ? page->focusProxy() : page;
                    if (surface) {
                        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
                        QTest::qWait(200);
                    }
                    const QWidget* focus = QApplication::focusWidget();
                    seen.focusInPage = page && focus && (focus == page || page->isAncestorOf(focus));
                }
                press(dialog, Qt::Key_Escape);
                seen.summary = dialog->findChild<QLabel*>("lblsummary")->text();
                seen.words << accessibleName(dialog->findChild<QLabel*>("lblsummary"));
                seen.summaryShown = dialog->isVisible();
                press(dialog, Qt::Key_Escape);
                seen.closedByEsc = !dialog->isVisible();
                if (dialog->isVisible())
                    dialog->close();
            },
            QStringLiteral("frmreview"));
        startRound(false);
        QVERIFY(seen.active);
        QVERIFY(seen.summaryShown); // the first Esc stops, the window stays for its result
        QCOMPARE(seen.summary, QStringLiteral("复习已停止：认识 0 个，不认识 1 个。"));
        QCOMPARE(seen.words, QStringList{seen.summary}); // read by screen readers too
        QCOMPARE(seen.focusInPage, clickIntoThePage);
        QVERIFY(seen.closedByEsc);
        QCOMPARE(int(ProgressLog(progressPath()).history().size()), 1);
        QCOMPARE(levelValueText(m_fixture->session().list().query().valueAt(0, "color").value), levelValueText(level::One));
    }

    // The round takes the list as filtered: here the words on level two only.
    void roundOverTheFilteredList() {
        m_window->findChild<QRadioButton*>("bsSkinCheckRadioBox2")->click(); // level two: "blame"
        QCOMPARE(m_fixture->session().list().rowCount(), 1);
        Seen seen;
        whenModal(
            [&](QWidget* dialog) {
                seen.words << accessibleName(dialog->findChild<QLabel*>("lblword"));
                dialog->findChild<QAbstractButton*>("btnreveal")->click();
                dialog->findChild<QAbstractButton*>("btnknown")->click();
                dialog->findChild<QAbstractButton*>("btnclose")->click();
            },
            QStringLiteral("frmreview"));
        startRound(true);
        QCOMPARE(seen.words, QStringList{"blame"});
        QCOMPARE(levelValueText(m_fixture->session().list().query().valueAt(0, "color").value), levelValueText(level::Three));
    }

    // An empty list says so and opens nothing.
    void emptyListDoesNotStart() {
        wordList(*m_window).LoadWordList(QStringLiteral("z")); // no word starts with z
        QCOMPARE(m_fixture->session().list().rowCount(), 0);
        startRound(false);
        QCOMPARE(m_fixture->messages->shown.size(), 1);
        QCOMPARE(m_fixture->messages->shown.first().text,
                 QStringLiteral("当前列表中没有词汇，无法开始复习。"));
        QVERIFY(!QFileInfo::exists(progressPath()));
    }

    // The menu item starts a round with the shuffle box's choice: in list order the first card is
    // always the first word; shuffled, eight rounds all starting with it would be a 1 in 65536 chance.
    void menuFollowsTheShuffleBox_data() {
        QTest::addColumn<bool>("shuffled");
        QTest::newRow("list order") << false;
        QTest::newRow("shuffled") << true;
    }
    void menuFollowsTheShuffleBox() {
        QFETCH(bool, shuffled);
        QCOMPARE(m_window->menuBar()->actions().at(1)->menu(), m_window->findChild<QMenu*>("mnulearning"));
        m_window->findChild<QCheckBox*>("chkshuffle")->setChecked(shuffled);
        QStringList firstWords;
        for (int i = 0; i < 8; ++i) {
            whenModal(
                [&](QWidget* dialog) {
                    firstWords << dialog->findChild<QLabel*>("lblword")->text();
                    dialog->close(); // the window's close button ends at once
                },
                QStringLiteral("frmreview"));
            m_window->findChild<QAction*>("actreview")->trigger();
        }
        QCOMPARE(firstWords.size(), 8);
        QCOMPARE(firstWords.count("abandon") == 8, !shuffled);
        QVERIFY(!QFileInfo::exists(progressPath())); // nothing answered, nothing recorded
    }

    // After a round the progress window shows today's answers and levels, readable by screen readers.
    void progressWindowAfterARound() {
        whenModal(
            [&](QWidget* dialog) {
                for (int i = 0; i < 2; ++i) {
                    dialog->findChild<QAbstractButton*>("btnreveal")->click();
                    dialog->findChild<QAbstractButton*>("btnunknown")->click();
                }
                dialog->findChild<QAbstractButton*>("btnstop")->click();
                dialog->findChild<QAbstractButton*>("btnclose")->click();
            },
            QStringLiteral("frmreview"));
        startRound(false);
        m_window->findChild<QAction*>("actprogress")->trigger();
        auto* window = progressWindow();
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("frmprogress"));
        QCOMPARE(window->findChild<QLabel*>("lblprogresssummary")->text(),
                 QStringLiteral("1 天里复习过，共作答 2 次。"));
        auto* table = window->findChild<QTableWidget*>("tblprogress");
        QCOMPARE(table->rowCount(), 1);
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(0, column)->text();
        // abandon stays on one, abide goes to one; bear three, blame two.
        QCOMPARE(cells, (QStringList{QDate::currentDate().toString(Qt::ISODate), "2", "1", "1", "0", "2"}));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table);
        QVERIFY(face && face->tableInterface());
        QCOMPARE(face->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("2"));
        QCOMPARE(accessibleName(window->findChild<QWidget*>("chartlevels")),
                 QStringLiteral("每天各级重点记忆的词汇数"));
        for (const char* chart : {"chartlevels", "chartanswers", "chartdue"}) // real charts, from the module
            QVERIFY2(window->findChild<QWidget*>(chart)->inherits("QChartView"), chart);
        // The year's calendar and the row of days, as a screen reader walks down to them.
        const QString streak = QStringLiteral("过去一年学习了 1 天。已连续学习 1 天。");
        QCOMPARE(window->findChild<QLabel*>("lblstreak")->text(), streak);
        const QStringList walked = namesBelow(QAccessible::queryAccessibleInterface(window));
        QVERIFY2(walked.contains(streak), qPrintable(walked.join(u'\n')));
        QAccessibleInterface* calendar =
            interfaceNamed(QAccessible::queryAccessibleInterface(window), QStringLiteral("过去一年的学习日历"));
        QVERIFY(calendar);
        QCOMPARE(calendar->text(QAccessible::Description), streak + QStringLiteral("颜色越深，当天作答越多。"));
    }

    // A level set through the list's menu is recorded with its source at the learning clock's time,
    // so the progress window's earlier days count it; it is no answer.
    void menuLevelChangesReachTheProgress() {
        auto now = std::make_shared<QDateTime>(QDate(2026, 3, 1), QTime(12, 0));
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_fixture->parts.clock = [now] { return *now; };
        m_window = &m_fixture->start();
        QVERIFY(m_fixture->show());
        grid()->setCurrentIndex(grid()->model()->index(1, WordListModel::WordColumn)); // abide, no level
        levelMenu(*m_window)->findChild<QAction*>("z1")->trigger();
        QVERIFY(m_fixture->messages->shown.isEmpty());
        const auto history = ProgressLog(progressPath()).history();
        QCOMPARE(int(history.size()), 1);
        QCOMPARE(history[0].word, QStringLiteral("abide"));
        QCOMPARE(history[0].source, LevelSource::Menu);
        QCOMPARE(history[0].at, *now);

        *now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        grid()->setCurrentIndex(grid()->model()->index(0, WordListModel::WordColumn)); // abandon, level one
        levelMenu(*m_window)->findChild<QAction*>("N5")->trigger();                      // taken off
        QCOMPARE(int(ProgressLog(progressPath()).history().size()), 2);
        m_window->findChild<QAction*>("actprogress")->trigger();
        QWidget* window = progressWindow();
        QVERIFY(window);
        QCOMPARE(window->findChild<QLabel*>("lblprogresssummary")->text(),
                 QStringLiteral("还没有复习记录。复习一轮之后，这里会按天显示进度。"));
        auto* table = window->findChild<QTableWidget*>("tblprogress");
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->item(row, column)->text();
            rows << cells.join(' ');
        }
        // Newest first: today abandon came off level one; on day one abide went on it.
        QCOMPARE(rows, (QStringList{"2026-03-02 1 1 1 0 0", "2026-03-01 2 1 1 0 0"}));
    }

    void progressWindowWithoutHistory() {
        learning(*m_window).ProgressClick();
        auto* window = progressWindow();
        QVERIFY(window);
        QCOMPARE(window->findChild<QLabel*>("lblprogresssummary")->text(),
                 QStringLiteral("还没有复习记录。复习一轮之后，这里会按天显示进度。"));
        QCOMPARE(window->findChild<QTableWidget*>("tblprogress")->rowCount(), 1); // today
        QVERIFY(!QFileInfo::exists(progressPath()));                              // reading made nothing
    }

private:
    WordGrid* grid() const { return m_window->findChild<WordGrid*>("NextDBGrid1"); }
    QString progressPath() const { return QDir(m_dir->path()).filePath("userdata/kzw/progress.db"); }
    void startRound(bool shuffled) { learning(*m_window).ReviewClick(shuffled); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
    Tfrmmain* m_window = nullptr;
};

KZW_WEB_TEST_MAIN(TestReview)
#include "tst_review.moc"
