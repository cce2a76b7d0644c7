// The word grid's model over the live query, and the footer row that follows the columns.
#include "shell/wordgrid.h"
#include "shell/wordlistmodel.h"
#include "testsupport/fixtures.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

// Each test starts on a fresh 60-row store that init() writes to a temporary folder and opens
// through a query, with the model on top of that query. Opening or closing the query makes the
// model gain or lose its rows, so the tests drive the query and read the result through the model
// or through a WordGrid showing it. A model tester is attached before the query opens and watches
// the changes that follow. The grid tests then compare the footer and the fixed view with the
// grid's own header and viewport, so no pixel position is written down twice.
class TestWordGrid : public QObject {
    Q_OBJECT
private slots:
    // The model and its tester are attached before open(), so the change from no rows to 60
    // happens under the tester's eyes. The query has to exist first because the model is built on
    // a reference to it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString path = m_dir->filePath("wd.cfg");
        QList<WordRow> rows;
        for (int i = 0; i < 60; ++i)
            rows << word(QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0')), i % 3 == 0 ? QVariant(255) : QVariant());
        // Row 1 is the one row with a set checkbox, which gives cells() a "True" to find beside
        // the "False" of row 0.
        rows[1].checkbox = 1;
        writeWordFile(path, rows);
        m_db = openStore(path);
        m_query = std::make_unique<WordQuery>();
        m_query->setDatabase(m_db.get());
        m_query->setStatement(QString::fromUtf16(DesignWordStatement));
        m_model = std::make_unique<WordListModel>(*m_query);
        // In QtTest mode a broken model rule fails the running test instead of only printing a
        // warning.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_query->open();
    }
    // Takes things down in the reverse order of init(): the tester watches the model, the model
    // refers to the query, and the query uses the database. The folder stays until the next init()
    // replaces it, by which time the store in it is closed.
    void cleanup() {
        m_tester.reset();
        m_model.reset();
        m_query.reset();
        m_db.reset();
    }

    // Levels sit on the rows divisible by three, so row 3 carries 255 and row 4 carries none. Row
    // 59 is the last one and proves the list is read to its end.
    void cells_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("row number counts from 1") << 0 << 0 << int(Qt::DisplayRole) << QVariant(1);
        QTest::newRow("row number right-aligned") << 5 << 0 << int(Qt::TextAlignmentRole)
                                                  << QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        QTest::newRow("level colour") << 3 << 1 << int(WordListModel::LevelColorRole) << QVariant(qlonglong(255));
        QTest::newRow("no level") << 4 << 1 << int(WordListModel::LevelColorRole) << QVariant();
        QTest::newRow("swatch has no text") << 3 << 1 << int(Qt::DisplayRole) << QVariant();
        QTest::newRow("checkbox false") << 0 << 2 << int(Qt::DisplayRole) << QVariant(QStringLiteral("False"));
        QTest::newRow("checkbox true") << 1 << 2 << int(Qt::DisplayRole) << QVariant(QStringLiteral("True"));
        QTest::newRow("word") << 59 << 3 << int(Qt::DisplayRole) << QVariant(QStringLiteral("word59"));
    }
    void cells() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        QCOMPARE(m_model->index(row, column).data(role), expected);
    }

    // More rows than the model keeps: the oldest pages are refilled in place for new ones. Every
    // row reads right going down and coming back up, words of every length and script included,
    // and a word the caller kept is not changed by the refill.
    void pagesRefilledInPlaceReadRight() {
        // Makes the expected word from the row number alone, so nothing has to be remembered while
        // checking. Row 5 gives "w5xxxxx"; row 14 gives "词汇14x", since 14 divides by 7 and leaves
        // 1 over 13. Long and short, Chinese and Latin words thus follow each other into the same
        // place.
        const auto wordAt = [](int i) -> QString {
            const QString stem = i % 7 == 0 ? QStringLiteral("词汇") : QStringLiteral("w");
            return stem + QString::number(i) + QString(i % 13, QLatin1Char('x'));
        };
        QList<WordRow> rows;
        for (int i = 0; i < 3000; ++i)
            rows << word(wordAt(i), i % 5 == 0 ? QVariant(255) : QVariant());
        const QString path = m_dir->filePath("many.cfg");
        writeWordFile(path, rows);
        const auto db = openStore(path);
        WordQuery query;
        query.setDatabase(db.get());
        query.setStatement(QString::fromUtf16(DesignWordStatement));
        WordListModel model(query);
        query.open();
        QCOMPARE(model.rowCount(), 3000);

        // Taken before the walk and compared only after it, when 6000 further row visits have
        // given the model every reason to reuse the memory behind row 5.
        const QVariant kept = model.index(5, WordListModel::WordColumn).data();
        QList<int> order;
        for (int i = 0; i < 3000; ++i)
            order << i;
        for (int i = 2999; i >= 0; --i)
            order << i;
        // The level is checked with the word because it repeats every 5 rows while the word's stem
        // repeats every 7: a cell left over from another row shows up in one or the other.
        for (const int i : order) {
            QCOMPARE(model.index(i, WordListModel::WordColumn).data().toString(), wordAt(i));
            QCOMPARE(model.index(i, WordListModel::SwatchColumn).data(WordListModel::LevelColorRole),
                     i % 5 == 0 ? QVariant(qlonglong(255)) : QVariant());
        }
        QCOMPARE(kept.toString(), wordAt(5));
    }

    void headers() {
        QCOMPARE(m_model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("序号"));
        QCOMPARE(m_model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("单词"));
        QVERIFY(m_model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
    }

    // A level written to a listed row shows at once without re-running the statement.
    void writtenLevelRefreshesTheRow() {
        QCOMPARE(m_model->index(4, 1).data(WordListModel::LevelColorRole), QVariant());
        // The two spies tell a refresh of one row from a reload: one dataChanged is wanted and no
        // modelReset, which would cost a view its selection and scroll position.
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        // The update goes straight to the database, so the query learns of it only through the
        // rowWritten() call that follows. The row is named by its rowid, not by its place in the
        // list.
        m_db->exec(
            QStringLiteral("update word set color = 13158655 where rowid = %1").arg(m_query->rowIdAt(4)));
        m_query->rowWritten(m_query->rowIdAt(4));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(m_model->index(4, 1).data(WordListModel::LevelColorRole).toInt(), 13158655);
    }

    // Covers both ways to have no result: a query closed on purpose, and one whose open() throws
    // because the column does not exist. The failed open must not bring the earlier 60 rows back.
    void closedQueryShowsNoRows() {
        m_query->close();
        QCOMPARE(m_model->rowCount(), 0);
        m_query->setStatement("select nosuch from word");
        QVERIFY_THROWS_EXCEPTION(std::exception, m_query->open());
        QCOMPARE(m_model->rowCount(), 0);
    }

    void footerFollowsColumns() {
        WordGrid grid;
        grid.setModel(m_model.get());
        grid.resize(200, 300);
        grid.horizontalHeader()->resizeSection(3, 400); // wider than the grid: it scrolls sideways
        grid.setFooterCaption(0, QStringLiteral("合计"));
        grid.setFooterCaption(3, countText(m_query->rowCount()));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.footerCaption(3), QStringLiteral("60个词条"));

        GridFooter* footer = grid.footer();
        QCOMPARE(footer->x(), grid.viewport()->x());
        QCOMPARE(footer->width(), grid.viewport()->width());
        // QRect::bottom() is the last row of pixels inside the rectangle, so the footer begins one
        // pixel below it.
        QCOMPARE(footer->y(), grid.viewport()->geometry().bottom() + 1);
        for (int scroll : {0, 80}) {
            grid.horizontalScrollBar()->setValue(scroll);
            QCoreApplication::processEvents();
            for (int column : {0, 1, 3}) {
                const int middle = grid.horizontalHeader()->sectionViewportPosition(column) +
                                   grid.horizontalHeader()->sectionSize(column) / 2;
                // A column whose middle lies outside the footer cannot be asked for there.
                // Unscrolled, the word column is 400 wide, so its middle is at 200 or beyond,
                // while the footer is at most 200 wide.
                if (middle < 0 || middle >= footer->width())
                    continue;
                QCOMPARE(footer->columnAt(middle), column);
            }
        }
        QSignalSpy clicked(&grid, &WordGrid::footerClicked);
        // Scrolled back first, so that x = 10 falls in column 0 again, the number the signal must
        // carry.
        grid.horizontalScrollBar()->setValue(0);
        QTest::mouseClick(footer, Qt::LeftButton, {}, QPoint(10, footer->height() / 2));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), 0);
    }

    // The row number and the swatch stay where they are while the rest scrolls sideways.
    void fixedColumnsStayInPlace() {
        WordGrid grid;
        grid.setModel(m_model.get());
        grid.setColumnHidden(WordListModel::CheckboxColumn, true);
        // Widths of 32, 19 and 400 make 451 pixels in a grid 200 wide, so there is plenty to
        // scroll, and the fixed part must come out at 32 + 19 = 51.
        grid.setColumnWidth(0, 32);
        grid.setColumnWidth(1, 19);
        grid.setColumnWidth(3, 400);
        grid.setFixedColumnCount(2);
        grid.setFooterCaption(0, QStringLiteral("合计"));
        grid.resize(200, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTableView* fixed = grid.fixedView();
        QVERIFY(fixed->isVisible());
        QCOMPARE(fixed->x(), grid.viewport()->x());
        QCOMPARE(fixed->width(), grid.columnWidth(0) + grid.columnWidth(1));
        QVERIFY(!fixed->isColumnHidden(0) && !fixed->isColumnHidden(1));
        QVERIFY(fixed->isColumnHidden(2) && fixed->isColumnHidden(3));

        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QVERIFY(grid.horizontalHeader()->sectionViewportPosition(0) < 0); // the grid itself has moved
        QCOMPARE(fixed->x(), grid.viewport()->x());
        QCOMPARE(fixed->columnViewportPosition(0), 0);
        // The footer keeps its first two columns in place as well. At full scroll x = 10 still
        // belongs to column 0, and x = 32 + 5 = 37 to column 1, although the grid's own columns
        // there have moved off to the left.
        QCOMPARE(grid.footer()->columnAt(10), 0);
        QCOMPARE(grid.footer()->columnAt(grid.columnWidth(0) + 5), 1);

        // Rows scroll together, and both show the one selection.
        grid.verticalScrollBar()->setValue(10);
        QCOMPARE(fixed->verticalScrollBar()->value(), 10);
        QCOMPARE(fixed->selectionModel(), grid.selectionModel());
        QSignalSpy clicked(&grid, &QAbstractItemView::clicked);
        // Measured after the vertical scroll, in the fixed view's own coordinates. Row 12 is in
        // sight with the list scrolled to 10, and the click on the fixed view has to arrive as the
        // grid's own clicked signal and current row.
        const QRect cell = fixed->visualRect(m_model->index(12, 0));
        QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(grid.currentIndex().row(), 12);
    }

private:
    // Declared so that each member comes after those it depends on. Should cleanup() not run,
    // destruction in reverse order still ends the users before what they use.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<sql::Database> m_db;
    std::unique_ptr<WordQuery> m_query;
    std::unique_ptr<WordListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestWordGrid)
#include "tst_wordgrid.moc"
