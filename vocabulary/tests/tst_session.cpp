// The vocabulary session: what an open reaches, the settings it reads, and the word-list calls with
// and without an open list.
#include "testsupport/fixtures.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

// The tests share only the temporary folder. Each one writes the store files it needs there, and a
// missing file is itself the condition under test in some rows.
class TestSession : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Replacing the
    // pointer deletes the previous folder, so no wd.cfg or xs.cfg of an earlier row can make a
    // later open succeed.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // The announcement address is optional: a null one leaves nothing and fails nothing.
    void settings_data() {
        QTest::addColumn<QVariant>("adurl");
        QTest::addColumn<bool>("hasAddress");
        QTest::newRow("an address") << QVariant(QStringLiteral("http://127.0.0.1/ad.htm")) << true;
        // An empty text still counts as an address; only a null column leaves the optional without
        // a value.
        QTest::newRow("empty address") << QVariant(QStringLiteral("")) << true;
        QTest::newRow("null address") << QVariant() << false;
    }
    void settings() {
        QFETCH(QVariant, adurl);
        QFETCH(bool, hasAddress);
        // Both files are written because open() throws when either one is missing, and this test
        // is about the content of xs.cfg alone.
        writeWordFile(path("wd.cfg"), {word("abandon")});
        CfgRow cfg;
        cfg.adurl = adurl;
        writeSettingsFile(path("xs.cfg"), QString::fromLatin1(TestPassword),
                          {QStringLiteral("<p>wordcontent</p>")}, {cfg});
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        session.open();
        const ProductSettings& s = session.settings();
        QCOMPARE(s.pageTemplate, QStringLiteral("<p>wordcontent</p>"));
        QCOMPARE(s.softShortName, QStringLiteral("六级"));
        QCOMPARE(s.announcementUrl.has_value(), hasAddress);
        if (hasAddress)
            QCOMPARE(*s.announcementUrl, adurl.toString());
    }

    // A failed open keeps what it reached: the list stays open when only xs.cfg fails.
    // The same whether xs.cfg was opened early (prepare) or at its turn.
    void openStopsAtTheFirstFailure_data() {
        QTest::addColumn<bool>("words");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("listOpen");
        QTest::addColumn<bool>("prepared");
        // Without wd.cfg the open fails although xs.cfg is good, so nothing is reached. Without
        // xs.cfg the list has already been opened and stays usable.
        QTest::newRow("no wd.cfg") << false << true << false << false;
        QTest::newRow("no xs.cfg") << true << false << true << false;
        QTest::newRow("no wd.cfg, prepared") << false << true << false << true;
        QTest::newRow("no xs.cfg, prepared") << true << false << true << true;
    }
    void openStopsAtTheFirstFailure() {
        QFETCH(bool, words);
        QFETCH(bool, settings);
        QFETCH(bool, listOpen);
        QFETCH(bool, prepared);
        if (words)
            writeWordFile(path("wd.cfg"), {word("abandon"), word("abide")});
        if (settings)
            writeSettingsFile(path("xs.cfg"), QString::fromLatin1(TestPassword), {QStringLiteral("t")},
                              {CfgRow{}});
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        // prepare() must not throw here even when xs.cfg is missing: the failure is expected from
        // open(), and an exception at this point would end the test.
        if (prepared)
            session.prepare();
        QVERIFY_THROWS_EXCEPTION(StoreError, session.open());
        QCOMPARE(session.list().isOpen(), listOpen);
        // The row count shows that the list kept open really serves its two words; a list that
        // never opened answers 0 instead of throwing.
        QCOMPARE(session.list().rowCount(), listOpen ? 2 : 0);
        // The settings and the base statement stay empty in both cases, so a caller that catches
        // the error finds no half-read values.
        QVERIFY(session.settings().softName.isEmpty());
        QVERIFY(session.list().baseStatement().text.isEmpty());
    }

    void preparedSettingsAreRead() {
        writeWordFile(path("wd.cfg"), {word("abandon")});
        writeSettingsFile(path("xs.cfg"), QString::fromLatin1(TestPassword), {QStringLiteral("tpl")},
                          {CfgRow{}});
        {
            // The block closes this session before the second one opens the same two files with
            // another key.
            VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
            session.prepare();
            session.open();
            QCOMPARE(session.settings().pageTemplate, QStringLiteral("tpl"));
            QCOMPARE(session.settings().softShortName, QStringLiteral("六级"));
        }
        // A wrong key found early still fails at its turn, after the list opened.
        VocabularySession wrong(m_dir->path(), QStringLiteral("other key"));
        wrong.prepare();
        // The order is what counts: an error raised as soon as the wrong key was noticed would
        // have left the list closed, and the next check would fail.
        QVERIFY_THROWS_EXCEPTION(StoreError, wrong.open());
        QVERIFY(wrong.list().isOpen());
        QVERIFY(wrong.settings().pageTemplate.isEmpty());
    }

    // The folder is empty, so open() fails at the word file. The session object survives that and
    // its calls must still answer in a defined way.
    void withoutAnOpenListNothingIsWritten() {
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        QVERIFY_THROWS_EXCEPTION(StoreError, session.open());
        QVERIFY_THROWS_EXCEPTION(StoreError, session.levels().setLevel(1, 255, QDateTime::currentDateTime()));
        // Exporting reports the missing list through its result, whereas setLevel and entryAt
        // throw. The target must not exist afterwards, not even as an empty file.
        const ExportResult result = session.list().exportTo({path("out.txt"), ExportFormat::Text});
        QVERIFY(!result.ok);
        QCOMPARE(result.error, noOpenListMessage());
        QVERIFY(!QFile::exists(path("out.txt")));
        QVERIFY_THROWS_EXCEPTION(StoreError, session.list().entryAt(0));
    }

    // A level that cannot be written says why in the learner's words, with the file, and keeps
    // the engine's text as detail; the word keeps its level.
    void levelWriteFailureSaysWhy_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("engine");
        QTest::newRow("disk full") << "full"
                                   << "磁盘已满"
                                   << "database or disk is full";
        QTest::newRow("read-only file") << "read-only"
                                        << "文件是只读的"
                                        << "readonly database";
    }
    void levelWriteFailureSaysWhy() {
        QFETCH(QString, cause);
        QFETCH(QString, told);
        QFETCH(QString, engine);
        // Both holders are declared before the session and so are destroyed after it: the session
        // lets go of its files before the small disk or the read-only folder is taken away.
        std::unique_ptr<TinyFileSystem> disk;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        QString folder;
        if (cause == "full") {
            disk = std::make_unique<TinyFileSystem>(QStringLiteral("256k"));
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->reason()));
            folder = QFileInfo(disk->filePath("wd.cfg")).absolutePath();
            writeStores(folder, {word("abandon")});
        } else {
            writeStores(m_dir->path(), {word("abandon")});
            // The stores are written in the ordinary folder first and handed over by path, since
            // they could not be created once the folder is read-only.
            readOnly = std::make_unique<ReadOnlyFolder>(QStringList{path("wd.cfg"), path("xs.cfg")});
            if (!readOnly->isReady())
                QSKIP(qPrintable(readOnly->reason()));
            folder = readOnly->path();
        }
        VocabularySession session(folder, QString::fromLatin1(TestPassword));
        session.shelf().setLearnerDataFolder(folder); // the copy in use is the read-only file itself
        session.open();
        // The disk is filled only after open() has succeeded, which leaves the level write as the
        // step that runs out of room.
        if (disk)
            disk->fill();
        // A try block replaces the throw macro because the text of the exception is examined.
        // Reaching QFAIL means that no error was raised, and it leaves the test at once.
        try {
            session.levels().setLevel(session.list().rowIdAt(0), 255, QDateTime::currentDateTime());
            QFAIL("the level was written");
        } catch (const StoreError& error) {
            const QString text = error.message();
            // The message has to begin with the learner's sentence and the cause; the file path
            // and the engine's text may stand anywhere in it.
            QVERIFY2(text.startsWith(QStringLiteral("无法保存单词的级别：") + told), qPrintable(text));
            QVERIFY2(text.contains(session.shelf().path()), qPrintable(text));
            QVERIFY2(text.contains(engine), qPrintable(text));
        }
        // The word started without a level, so a write that had partly taken effect would show up
        // as a count of 1.
        QCOMPARE(session.levels().levelCounts(), (LevelCounts{0, 0, 0}));
        if (disk)
            QFile::remove(disk->filePath("filler"));
    }

    void filtersAndAWordOfTheList() {
        QList<WordRow> rows = {word("abandon", 255), word("bear"), word("blame", 255)};
        // Only this word gets a null web page, and it is the one the two filters below leave over.
        rows[2].webdetails = QVariant();
        writeWordFile(path("wd.cfg"), rows);
        writeSettingsFile(path("xs.cfg"), QString::fromLatin1(TestPassword), {QStringLiteral("t")},
                          {CfgRow{}});
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        session.open();
        session.list().adoptDesignStatement();
        // The statement is compared exactly, with its extra spaces and its line end.
        QCOMPARE(session.list().baseStatement().text, QStringLiteral("select   * from word\r\n"));
        // The capital B finds the lower-case bear and blame. The level filter then works inside
        // that result: abandon also has 255 but stays out, which leaves one row.
        QCOMPARE(session.list().load(QStringLiteral("B")), 2);
        QCOMPARE(session.list().filterByLevel(255), 1);
        QCOMPARE(session.list().baseStatement().parameters,
                 QVariantList{QStringLiteral("B")}); // the level is not kept
        const WordEntry entry = session.list().entryAt(0);
        QCOMPARE(entry.word.value.toString(), QStringLiteral("blame"));
        QCOMPARE(entry.details.value.toString(), QStringLiteral("blame 的词义"));
        QVERIFY(entry.webdetails.longText && !entry.webdetails.isNull()); // a null page reads as empty
        // A null QVariant clears the level. Position 0 refers to the filtered list, so rowIdAt
        // turns it into the row id of blame before the write.
        session.levels().setLevel(session.list().rowIdAt(0), QVariant(), QDateTime::currentDateTime());
        // Filtering again reads the stored levels anew: the same call that gave 1 now gives 0.
        QCOMPARE(session.list().filterByLevel(255), 0);
    }

private:
    // Resolves against the current folder, so it may be called only after init() has made one.
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }

    // Held by pointer because a QTemporaryDir cannot be reassigned; deleting it removes the folder
    // with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
