// The word list in the main window: letter and level filters, the level commands, the swatch
// painting and the export.
#include "shell/exportdialog.h"
#include "shell/griddelegates.h"
#include "shell/mainwindow.h"
#include "shell/wordgrid.h"
#include "shell/wordlistmodel.h"
#include "testsupport/fixtures.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/webtestmain.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordquery.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

// Drives the main window over a temporary store of six words and checks what the learner would see
// or find on disk. Qt Test runs init() before each test and data row, so a change to one store
// can't reach the next. The tests act on widgets found by object name, then compare the query's
// statement, the footer, the grid's model, grabbed pixels or exported bytes. Where a test reads
// the store with the sqlite3 tool after a command, it drops the fixture first, and after that no
// helper that goes through the window may be called.
Q_DECLARE_METATYPE(kzw::ExportFormat)

namespace {

// Answers the save dialog with a fixed path and kind, or cancels.
class FixedChooser final : public SaveFileChooser {
public:
    // Empty until a test sets it, so an export without a path counts as cancelled.
    std::optional<QString> path;
    ExportFormat format = ExportFormat::Text;
    // Goes up for cancelled calls too, which lets a test tell a cancelled dialog from one that
    // never opened.
    int asked = 0;
    std::optional<ExportTarget> choose(QWidget*) override {
        ++asked;
        if (!path)
            return std::nullopt;
        return ExportTarget{*path, format};
    }
};

// Compared character for character, so spacing and column order matter. A letter appends " where
// kind=?" and travels as a bound parameter; the level boxes without a letter start from a
// different statement.
const QString All = QStringLiteral("select checkbox,color,word,details,webdetails from word");

} // namespace

class TestWordList : public QObject {
    Q_OBJECT
private slots:
    // Order matters: the store has to be on disk before the window starts on it, and the chooser
    // has to be in the parts before start(). The closing check makes sure that a message seen
    // later comes from the test's own action.
    void init() {
        // Replacing the pointer deletes the previous test's folder; cleanup() has already released
        // the fixture that used it.
        m_dir = std::make_unique<QTemporaryDir>();
        // Level one on "abandon" and "bear", level two on "blame"; no level elsewhere.
        writeStores(m_dir->path(),
                    {word("abandon", 255), word("abide"), word("bear", 255), word("blame", 7829503),
                     word("beacon-of-an-unusually-long-compound-word"), word("zeal")});
        m_chooser = std::make_shared<FixedChooser>();
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_fixture->parts.saveChooser = m_chooser;
        m_messages = m_fixture->messages;
        m_window = &m_fixture->start();
        QVERIFY(m_messages->shown.isEmpty());
    }
    // The window pointer is only borrowed from the fixture, so it is cleared first. Tests that
    // have already reset the fixture are fine here, as resetting an empty pointer does nothing.
    void cleanup() {
        m_window = nullptr;
        m_fixture.reset();
    }

    void letterChoices_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("count");
        // "bear", "blame" and the long "beacon" compound make three.
        QTest::newRow("a letter") << "B" << All + " where kind=?"
                                  << "3个词条";
        QTest::newRow("lower case lands on the item") << "b" << All + " where kind=?"
                                                      << "3个词条";
        QTest::newRow("a letter without words") << "Q" << All + " where kind=?"
                                                << "0个词条";
        // Blanks around the entry for all words are ignored and no condition is added, so all six
        // words are listed.
        QTest::newRow("all words with blanks") << " 全部词汇 " << All << "6个词条";
        // Unlike the entry for all words, a letter keeps its blank: "A " equals no stored kind,
        // although "abandon" and "abide" are there under "A".
        QTest::newRow("letter with a blank finds none") << "A " << All + " where kind=?"
                                                        << "0个词条";
        // The text is bound to the placeholder and not pasted into the SQL, so an apostrophe can't
        // end a string literal.
        QTest::newRow("apostrophe finds none, breaks nothing") << "A'" << All + " where kind=?"
                                                               << "0个词条";
    }
    void letterChoices() {
        QFETCH(QString, text);
        QFETCH(QString, statement);
        QFETCH(QString, count);
        letters()->setEditText(text);
        QCOMPARE(m_fixture->session().list().baseStatement().text, statement);
        QCOMPARE(footer(), count);
        // Takes the digits before the first 个, so "3个词条" must match a model of 3 rows.
        QCOMPARE(grid()->model()->rowCount(), count.section(u'个', 0, 0).toInt());
        QVERIFY(m_messages->shown.isEmpty());
    }

    void typingReRunsOnEveryCharacter() {
        // With everything selected the first key replaces the text instead of adding to it.
        letters()->lineEdit()->selectAll();
        // Each run closes the query and opens it again; count the openings.
        WordQuery& query = m_fixture->session().list().query();
        int runs = 0;
        connect(&query, &WordQuery::resultChanged, this, [&] { runs += query.isOpen() ? 1 : 0; });
        QTest::keyClicks(letters()->lineEdit(), "x");
        QCOMPARE(runs, 1);
        QCOMPARE(footer(), QStringLiteral("0个词条"));
        QTest::keyClick(letters()->lineEdit(), Qt::Key_Backspace);
        // Deleting the only character counts as a change too, so the empty text is run like any
        // other.
        QCOMPARE(runs, 2);
        QTest::keyClicks(letters()->lineEdit(), "b");
        // One run for one key, even though completion also turns the typed "b" into the item "B".
        QCOMPARE(runs, 3);
        QCOMPARE(m_fixture->session().list().baseStatement().parameters, QVariantList{"B"}); // completed to the item
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        QCOMPARE(letters()->currentText(), QStringLiteral("B"));
        QCOMPARE(grid()->currentIndex().row(), 0); // a list run afresh starts on its first row
    }

    void levelBoxes() {
        // Counts every signal, closings as well as openings, so the number is only good for
        // comparing before and after a click.
        QSignalSpy runs(&m_fixture->session().list().query(), &WordQuery::resultChanged);
        box(2)->click();
        QCOMPARE(footer(), QStringLiteral("1个词条"));
        QCOMPARE(m_fixture->session().list().query().statementText(),
                 QStringLiteral("select   * from word\r\n where color=7829503\r\n"));
        const int afterFirst = int(runs.count());
        box(2)->click(); // already checked: reports nothing
        QCOMPARE(runs.count(), afterFirst);
        box(1)->click(); // replaces the condition, never adds to it
        QCOMPARE(m_fixture->session().list().query().statementText(),
                 QStringLiteral("select   * from word\r\n where color=255\r\n"));
        QCOMPARE(footer(), QStringLiteral("2个词条"));
        // The fourth box takes any level: "abandon", "bear" and "blame".
        box(4)->click();
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        QCOMPARE(m_fixture->session().list().baseStatement().text,
                 QStringLiteral("select   * from word\r\n")); // the base stays

        // A letter drops the level condition; the checked box stays checked.
        letters()->setEditText("B");
        // Three proves that the level condition is gone: with it, "B" would give only "bear" and
        // "blame", without it "beacon-of-an-unusually-long-compound-word" counts as well.
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        QVERIFY(box(4)->isChecked());
        box(3)->click();
        QCOMPARE(footer(), QStringLiteral("0个词条"));
        // The base already has a "where" from the letter, so the level joins it with "and"; on the
        // plain base above it brought its own "where".
        QCOMPARE(m_fixture->session().list().query().statementText(),
                 All + " where kind=? and color=13158655\r\n");
        box(1)->click();
        QCOMPARE(footer(), QStringLiteral("1个词条"));
    }

    // Pairs an action's object name with the colour number that must end up in the store. An
    // invalid QVariant stands for SQL NULL, which means no level.
    void levelCommands_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("level one") << "z1" << QVariant(255);
        QTest::newRow("level two") << "MenuItem3" << QVariant(7829503);
        QTest::newRow("level three") << "MenuItem4" << QVariant(13158655);
        QTest::newRow("off") << "N5" << QVariant();
    }
    void levelCommands() {
        QFETCH(QString, action);
        QFETCH(QVariant, stored);
        // This list makes a re-run visible: after "off", "bear" no longer meets the condition, so
        // a fresh query would drop it and show 2 instead of 3.
        box(4)->click(); // list of the words with a level
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        selectRow(1); // "bear", level one
        QSignalSpy runs(&m_fixture->session().list().query(), &WordQuery::resultChanged);
        levelMenu(*m_window)->findChild<QAction*>(action)->trigger();
        QVERIFY(m_messages->shown.isEmpty());
        QCOMPARE(runs.count(), 0); // not re-run: the row stays, the count stays
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        const QVariant shown =
            grid()->model()->index(1, WordListModel::SwatchColumn).data(WordListModel::LevelColorRole);
        // Null is compared on its own because toInt() turns a null value into 0, which would hide
        // the difference between no colour and colour 0.
        QCOMPARE(shown.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(shown.toInt(), stored.toInt());
        m_fixture.reset(); // release the store, then read it back from outside
        // quote() prints the word NULL for a null, where a plain select would print an empty line
        // that looks like an empty text.
        const auto disk = runTool("sqlite3", {QDir(m_dir->path()).filePath("wd.cfg"),
                                              "select quote(color) from word where word='bear';"});
        QCOMPARE(disk.out.trimmed(), stored.isNull() ? QStringLiteral("NULL") : stored.toString());
    }

    void levelMenuItems() {
        QStringList captions;
        // Separators are written as "-" so that the comparison covers the grouping and order of
        // the menu as well as its captions.
        for (QAction* action : levelMenu(*m_window)->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions,
                 (QStringList{"设置为一级重点", "设置为二级重点", "设置为三级重点", "-", "解除重点记忆", "-",
                              "加入生词本", "从生词本删除"}));
    }

    void commandOnEmptyListChangesNothing() {
        letters()->setEditText("Q");
        QCOMPARE(footer(), QStringLiteral("0个词条"));
        levelMenu(*m_window)->findChild<QAction*>("z1")->trigger();
        QVERIFY(m_messages->shown.isEmpty());
        m_fixture.reset();
        // count(color) skips nulls: six words, three of them with a level. A level put on a word
        // that had none would give "6|4".
        const auto disk = runTool(
            "sqlite3", {QDir(m_dir->path()).filePath("wd.cfg"), "select count(*), count(color) from word;"});
        QCOMPARE(disk.out.trimmed(), QStringLiteral("6|3"));
    }

    void rightClickSelectsRowThenOpensMenu() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        const QRect cell = grid()->visualRect(grid()->model()->index(3, WordListModel::WordColumn));
        QTest::mousePress(grid()->viewport(), Qt::RightButton, {}, cell.center());
        // Checked before the release, so the press alone has to move the selection; the menu's
        // commands then act on the row under the pointer.
        QCOMPARE(grid()->currentIndex().row(), 3);
        QTest::mouseRelease(grid()->viewport(), Qt::RightButton, {}, cell.center());
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, cell.center(),
                                    grid()->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid()->viewport(), &menuEvent);
        // Polls instead of checking once, since the menu may only appear after further events are
        // handled.
        QTRY_VERIFY(levelMenu(*m_window)->isVisible());
        levelMenu(*m_window)->hide();
    }

    // Pixels of the swatch column: the level colour inset 3/2 pixels, grey outline, row background.
    void swatchPixels() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The selection is painted differently with and without focus, so the focus is parked
        // elsewhere before the first grab.
        letters()->setFocus(); // the grid is unfocused
        selectRow(3);          // "blame", level two, selected
        QCoreApplication::processEvents();
        const QImage image = grid()->viewport()->grab().toImage();
        const QColor grey = grid()->palette().color(QPalette::Disabled, QPalette::WindowText);
        const QColor unfocusedSelection(0x8f, 0xc2, 0xbe);

        const QRect levelOne = grid()->visualRect(grid()->model()->index(0, WordListModel::SwatchColumn));
        QCOMPARE(image.pixelColor(levelOne.center()), QColor(255, 0, 0));
        // The swatch starts 3 pixels from the left and 2 from the top of the cell, so its outline
        // lies on exactly these pixels, while left + 1 still shows the row's background.
        QCOMPARE(image.pixelColor(levelOne.left() + 3, levelOne.center().y()), grey);               // outline
        QCOMPARE(image.pixelColor(levelOne.left() + 3, levelOne.top() + 2), grey);                  // corner
        QVERIFY(image.pixelColor(levelOne.left() + 1, levelOne.center().y()) != QColor(255, 0, 0)); // inset

        // Grid lines in $BEC28F, right of and below each cell.
        const QColor gridLine = windowsColor(12501647);
        QCOMPARE(gridLine, QColor(0x8f, 0xc2, 0xbe));
        // QRect::right() and bottom() are the last pixels inside the cell, so the line is one
        // further on.
        QCOMPARE(image.pixelColor(levelOne.right() + 1, levelOne.center().y()), gridLine);
        QCOMPARE(image.pixelColor(levelOne.center().x(), levelOne.bottom() + 1), gridLine);

        const QRect none = grid()->visualRect(grid()->model()->index(1, WordListModel::SwatchColumn));
        const QColor background = image.pixelColor(none.center());
        QCOMPARE(background, image.pixelColor(none.left() + 1, none.center().y())); // background only

        const QRect selected = grid()->visualRect(grid()->model()->index(3, WordListModel::SwatchColumn));
        // 7829503 is $7777FF, so red 255, green 119, blue 119. The selection changes the
        // background around the swatch but not its colour.
        QCOMPARE(image.pixelColor(selected.center()), QColor(255, 119, 119));
        QCOMPARE(image.pixelColor(selected.left() + 1, selected.center().y()), unfocusedSelection);
        const QRect selectedWord = grid()->visualRect(grid()->model()->index(3, WordListModel::WordColumn));
        // Close to the right edge, beyond the end of the short word, so that no letter covers the
        // background.
        QCOMPARE(image.pixelColor(selectedWord.right() - 2, selectedWord.center().y()), unfocusedSelection);

        // With the focus the selection takes the active colour.
        grid()->setFocus();
        QTRY_VERIFY(grid()->hasFocus());
        const QImage focused = grid()->viewport()->grab().toImage();
        QVERIFY(focused.pixelColor(selectedWord.right() - 2, selectedWord.center().y()) !=
                unfocusedSelection);
    }

    void toolTipOnlyWhenWordIsCut() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        auto* delegate =
            qobject_cast<ElidedTipDelegate*>(grid()->itemDelegateForColumn(WordListModel::WordColumn));
        QVERIFY(delegate);
        QStyleOptionViewItem option;
        option.initFrom(grid());
        // Row 0's rectangle also serves for row 4 below, as cells of one column are equally wide.
        option.rect = grid()->visualRect(grid()->model()->index(0, WordListModel::WordColumn));
        QVERIFY(!delegate->textIsCut(option, grid()->model()->index(0, WordListModel::WordColumn)));
        QVERIFY(delegate->textIsCut(option, grid()->model()->index(4, WordListModel::WordColumn)));
    }

    // The export writes the whole list and leaves the learner's row where it was.
    void exportWritesListAndKeepsTheRow() {
        const QString path = QDir(m_dir->path()).filePath("out.txt");
        m_chooser->path = path;
        selectRow(2);
        clickExport();
        QVERIFY(m_messages->shown.isEmpty());
        QCOMPARE(grid()->currentIndex().row(), 2);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("abandon\r\n"));
        QVERIFY(bytes.endsWith(exportRowBytes("zeal", "zeal 的词义")));
        // One blank line for each of the six words, so none is lost or doubled between the first
        // and the last.
        QCOMPARE(bytes.count("\r\n\r\n"), 6);
    }

    // The kind chosen in the save dialog decides the file, whatever its name ends in.
    void exportForCardPrograms_data() {
        // A column of this type works only because ExportFormat is declared as a metatype at the
        // top.
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("anki notes named .txt") << ExportFormat::Anki << "notes.txt";
        QTest::newRow("tab-separated values named .txt") << ExportFormat::Tsv << "notes.txt";
        QTest::newRow("tab-separated values named .tsv") << ExportFormat::Tsv << "notes.tsv";
    }
    void exportForCardPrograms() {
        QFETCH(ExportFormat, format);
        QFETCH(QString, name);
        const QString path = QDir(m_dir->path()).filePath(name);
        m_chooser->path = path;
        m_chooser->format = format;
        clickExport();
        QVERIFY(m_messages->shown.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The newline after the last row yields an extra empty item, hence the "+ 1" in the sizes
        // below. Splitting also removes the newlines, so the expected rows are chopped by one
        // byte.
        const QList<QByteArray> lines = file.readAll().split('\n');
        if (format == ExportFormat::Anki) {
            QCOMPARE(lines.first(), QByteArray("#separator:tab"));
            QCOMPARE(lines.size(), 3 + 6 + 1); // the header, the words, the end of the last line
            // The three header lines take indexes 0 to 2, so the first word is at 3. The
            // tab-separated file has no header and starts with it at 0.
            QCOMPARE(lines.at(3), ankiRowBytes("abandon", "abandon 的词义", level::One).chopped(1));
        } else {
            QCOMPARE(lines.size(), 6 + 1);
            QCOMPARE(lines.at(0), tsvRowBytes("abandon", "abandon 的词义").chopped(1));
        }
    }

    void cancelledExportDoesNothing() {
        m_chooser->path.reset();
        selectRow(2);
        clickExport();
        // Shows that the click did reach the dialog; otherwise a dead button would pass as well.
        QCOMPARE(m_chooser->asked, 1);
        QCOMPARE(grid()->currentIndex().row(), 2);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void failedExportIsReported() {
        // The folders in this path don't exist, so the file can't be created.
        m_chooser->path = QDir(m_dir->path()).filePath("missing/folder/out.txt");
        clickExport();
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(m_messages->shown.first().text.contains("out.txt"));
        QCOMPARE(m_messages->shown.first().caption, QStringLiteral("悦词坊"));
    }

    // The row numbers' column is wide enough for the list's largest number, so no number is cut
    // ("5…"), at the end of the CET-6 list and of the whole dictionary alike.
    void rowNumbersFitTheLargestNumber_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("the CET-6 list") << 5407;
        QTest::newRow("the whole dictionary") << 770611;
    }
    // Uses a folder and fixture of its own beside those from init(), because the store must be
    // filled before the window opens it.
    void rowNumbersFitTheLargestNumber() {
        QFETCH(int, rows);
        QTemporaryDir folder;
        writeStores(folder.path(), {word("a")});
        // The store already holds "a", so the recursion counts from 2 up to the wanted number: for
        // 5407 it adds 5406 words and the total is 5407.
        const QString fill =
            QStringLiteral("with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) "
                           "insert into word (checkbox, color, word, details, webdetails, kind) "
                           "select 0, null, 'w' || i, 'd', '', 'W' from n;")
                .arg(rows);
        QCOMPARE(runTool("sqlite3", {folder.filePath("wd.cfg"), fill}).exitCode, 0);
        MainWindowFixture fixture(folder.path());
        Tfrmmain& w = fixture.start();
        QVERIFY(fixture.show());
        WordGrid* grid = w.findChild<WordGrid*>("NextDBGrid1");
        QCOMPARE(grid->model()->rowCount(), rows);
        const QString last = grid->model()->index(rows - 1, WordListModel::RowNumberColumn).data().toString();
        QCOMPARE(last, QString::number(rows));
        // The padding that item views put on each side of a cell's text; it is needed twice, left
        // and right of the number.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        const int needed = grid->fontMetrics().horizontalAdvance(last) + 2 * margin;
        QVERIFY2(grid->columnWidth(WordListModel::RowNumberColumn) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(grid->columnWidth(0)).arg(needed)));
        // The fixed copy of the column, which is what shows, is as wide.
        QCOMPARE(grid->fixedView()->columnWidth(WordListModel::RowNumberColumn),
                 grid->columnWidth(WordListModel::RowNumberColumn));
        // A shorter list keeps the columns where they are.
        const int width = grid->columnWidth(WordListModel::RowNumberColumn);
        // The filled words are of kind W, so this letter leaves a much shorter list, whose numbers
        // would fit a narrower column.
        fixture.session().list().load(QStringLiteral("A"));
        QCOMPARE(grid->columnWidth(WordListModel::RowNumberColumn), width);
    }

private:
    QComboBox* letters() const { return m_window->findChild<QComboBox*>("letters1"); }
    WordGrid* grid() const { return m_window->findChild<WordGrid*>("NextDBGrid1"); }
    // Boxes 1 to 3 stand for the levels, 4 for words with any level. As with the other lookups, a
    // renamed widget gives a null pointer here.
    QRadioButton* box(int n) const {
        return m_window->findChild<QRadioButton*>(QStringLiteral("bsSkinCheckRadioBox%1").arg(n));
    }
    QString footer() const { return grid()->footerCaption(WordListModel::WordColumn); }
    void selectRow(int row) {
        grid()->setCurrentIndex(grid()->model()->index(row, WordListModel::WordColumn));
    }
    void clickExport() { m_window->findChild<QAbstractButton*>("RzToolbarButton1")->click(); }

    // Declared before the fixture so that it is destroyed after it: the folder must outlast the
    // window working in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<RecordingMessages> m_messages;
    std::shared_ptr<FixedChooser> m_chooser;
    std::unique_ptr<MainWindowFixture> m_fixture;
    Tfrmmain* m_window = nullptr;
};

// The class has Q_OBJECT inside a source file, so the generated .moc has to be included after it.
KZW_WEB_TEST_MAIN(TestWordList)
#include "tst_wordlist.moc"
