// Opening the stores: missing files, keys, the exclusive lock, settings rows and value reading.
#include "testsupport/fixtures.h"
#include "vocabulary/rowquery.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

// Opens store files under good and bad conditions and checks what is refused, what is reported and
// what is left on disk. Test cases write their files with the fixtures or directly through
// sql::Database, then open them, mostly with openStore, and expect a StoreError on refusal. Slots
// ending in _data fill the table whose rows the slot of the same name fetches one at a time. An
// open store shuts out other connections, so a test must close one connection before it opens the
// file again or lets a command-line tool read it.
class TestStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row too. Replacing the pointer deletes the previous
    // folder, so no file carries over from one row to the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Real failures of the engine, told in the learner's words with the file; the engine's own text
    // stays as detail.
    void engineFailuresAreTold_data() {
        // Matched by exact text in the slot below; a cause that matches no branch sets up no
        // failure, and the row then ends at QFAIL.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("told");
        QTest::newRow("disk full") << "full"
                                   << "磁盘已满";
        QTest::newRow("read-only") << "read-only"
                                   << "文件是只读的";
        QTest::newRow("locked by another program") << "locked"
                                                   << "文件正被另一个程序锁定";
        QTest::newRow("not a database") << "garbage"
                                        << "文件不是有效的数据库";
    }
    void engineFailuresAreTold() {
        QFETCH(QString, cause);
        QFETCH(QString, told);
        const QString path = m_dir->filePath("store.db");
        {
            // The inner scope closes this connection before the file is overwritten or opened
            // again. The row of 2000 bytes gives the table a page of its own after the schema
            // page.
            sql::Database made(path, sql::Database::Mode::Create);
            made.exec(QStringLiteral("create table t(x); insert into t values (zeroblob(2000));"));
        }
        // Opening with WriteOnly truncates the file, so nothing of the real database remains, its
        // header included.
        if (cause == "garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\x33'));
        }
        // Declared outside the branch so that the exclusive lock lasts until the write below is
        // tried. With garbage in the file this opening must still succeed: SQLite looks at the
        // header only on first access.
        sql::Database holder(path, sql::Database::Mode::OpenExisting);
        if (cause == "locked")
            holder.exec(QStringLiteral("begin exclusive"));
        const auto mode =
            cause == "read-only" ? sql::Database::Mode::ReadOnly : sql::Database::Mode::OpenExisting;
        sql::Database db(path, mode);
        // The file already has its two pages, so with SQLite's default page size of 4096 the 9000
        // bytes written below find no room.
        if (cause == "full")
            db.exec(QStringLiteral("pragma max_page_count = 2"));
        try {
            db.exec(QStringLiteral("insert into t values (zeroblob(9000))"));
            QFAIL("the write went through");
        } catch (const StoreError& failure) {
            // A code other than 0 shows that the failure came from the engine and was not raised
            // by the program itself.
            QVERIFY(failure.engineCode() != 0);
            // The message is checked in three places: it begins with what failed and why, names
            // the file, and ends with the engine's own text.
            const QString text = fileFailure(QStringLiteral("无法保存单词的级别"), path, failure).message();
            QVERIFY2(text.startsWith(QStringLiteral("无法保存单词的级别：") + told), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("文件：") + path), qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral("详细信息：") + failure.engineText()), qPrintable(text));
        }
    }

    void missingFileIsNotCreated_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("vocabulary") << "wd.cfg"
                                    << "";
        QTest::newRow("settings") << "xs.cfg"
                                  << "pmowke";
    }
    void missingFileIsNotCreated() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        const QString path = m_dir->filePath(name);
        QVERIFY_THROWS_EXCEPTION(StoreError, openStore(path, password));
        // SQLite by default creates a missing file when opening it, so the exception alone would
        // not show that the folder was left alone.
        QVERIFY(!QFile::exists(path));
    }

    // The settings store opens with its key, whether it holds the raw key derived from the password
    // or, as earlier versions wrote it, the key SQLCipher derives from the password itself.
    void keyedStoreNeedsItsKey_data() {
        QTest::addColumn<bool>("passphrase");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        // Three rows for each of the two key forms, six in all, so that both forms face the same
        // passwords.
        for (const bool earlier : {false, true}) {
            const char* form = earlier ? "keyed with the password itself" : "raw key";
            QTest::addRow("%s, right key", form) << earlier << QString::fromLatin1(TestPassword) << true;
            QTest::addRow("%s, wrong key", form) << earlier << "pmowke" << false;
            QTest::addRow("%s, no key", form) << earlier << "" << false;
        }
    }
    void keyedStoreNeedsItsKey() {
        QFETCH(bool, passphrase);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        const QString path = m_dir->filePath("xs.cfg");
        writeSettingsFile(path, QString::fromLatin1(TestPassword), {QStringLiteral("t")}, {CfgRow{}});
        if (passphrase) {
            sql::Database db(path, sql::Database::Mode::OpenExisting);
            // The key has to be set first: SQLCipher can change the key only of a database it can
            // already read. The scope then closes this connection before openStore wants the file
            // for itself.
            db.setKey(QString::fromLatin1(TestPassword));
            db.exec(QStringLiteral("PRAGMA rekey = ") + sql::quoteLiteral(QString::fromLatin1(TestPassword)));
        }
        if (opens) {
            auto db = openStore(path, password);
            // Reading a row shows that the pages really decrypt; the expected text is the default
            // of CfgRow.
            RowQuery cfg(QStringLiteral("select * from cfg"));
            cfg.open(*db);
            QCOMPARE(cfg.text("softshortname"), QStringLiteral("六级"));
        } else {
            // SQLCipher notices a wrong key only when it reads a page, so openStore must do such a
            // read itself and not leave the failure to the first query.
            QVERIFY_THROWS_EXCEPTION(StoreError, openStore(path, password));
        }
    }

    // While the program holds a store, another process cannot even read it; afterwards it can.
    void openStoreKeepsOtherProcessesOut() {
        const QString words = m_dir->filePath("wd.cfg");
        const QString settings = m_dir->filePath("xs.cfg");
        writeWordFile(words, {word("abandon"), word("abide")});
        writeSettingsFile(settings, QString::fromLatin1(TestPassword), {QStringLiteral("t")}, {CfgRow{}});
        // Gives the command-line tool the key in the form the program uses. It must run before the
        // select, because SQLCipher needs the key before its first read.
        const QString keyPragma =
            QStringLiteral("PRAGMA key=%1;").arg(sql::storeKeyLiteral(QString::fromLatin1(TestPassword)));
        const QStringList readSettings = {settings, keyPragma + QStringLiteral("select count(*) from cfg;")};
        {
            // Both stores stay open to the end of this block; leaving it closes them and releases
            // their locks for the second round of reads.
            auto wd = openStore(words);
            auto xs = openStore(settings, QString::fromLatin1(TestPassword));
            const auto sqlite = runTool("sqlite3", {words, "select count(*) from word;"});
            QVERIFY2(sqlite.exitCode != 0 && sqlite.err.contains("locked"),
                     qPrintable(sqlite.out + sqlite.err));
            const auto cipher = runTool("sqlcipher", readSettings);
            QVERIFY2(!cipher.out.trimmed().endsWith("1"), qPrintable(cipher.out + cipher.err));
            QVERIFY(cipher.err.contains("locked"));
        }
        const auto sqlite = runTool("sqlite3", {words, "select count(*) from word;"});
        QCOMPARE(sqlite.out.trimmed(), QStringLiteral("2"));
        const auto cipher = runTool("sqlcipher", readSettings);
        QCOMPARE(cipher.out.trimmed().split('\n').last(), QStringLiteral("1"));
    }

    void secondConnectionInSameProcessIsRefused() {
        const QString words = m_dir->filePath("wd.cfg");
        writeWordFile(words, {word("abandon")});
        // Kept in a variable so that it is still open during the second attempt. POSIX file locks
        // do not separate connections of one process, so this case is tested apart from the one
        // with other processes.
        auto first = openStore(words);
        QVERIFY_THROWS_EXCEPTION(StoreError, openStore(words));
    }

    // A file that holds no database is refused and left exactly as it was.
    void notADatabase_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("password");
        QTest::newRow("text") << QByteArray(4096, 'x') << QString();
        // To SQLite a file of zero bytes is a valid, empty database, so this refusal has to come
        // from openStore.
        QTest::newRow("zero bytes") << QByteArray() << QString();
        QTest::newRow("zero bytes, keyed") << QByteArray() << QStringLiteral("key");
        // The explicit length keeps the closing zero byte, which belongs to SQLite's 16-byte
        // signature. The signature is right, but the rest of the 100-byte header is absent.
        QTest::newRow("a header and nothing else") << QByteArray("SQLite format 3\0", 16) << QString();
        QTest::newRow("short garbage, keyed") << QByteArray(100, '\x07') << QStringLiteral("key");
    }
    void notADatabase() {
        QFETCH(QByteArray, content);
        QFETCH(QString, password);
        const QString path = m_dir->filePath("wd.cfg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content, so that openStore sees all of it, and lets the same QFile
        // be opened again for reading.
        file.close();
        QVERIFY_THROWS_EXCEPTION(StoreError, openStore(path, password));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Also catches an opening that fails but has already written to the file, such as a header
        // added to an empty one.
        QCOMPARE(file.readAll(), content);
    }

    // Only the first row of cfg counts; long-text and strict columns read a missing value differently.
    void settingsRows_data() {
        // One style row per element; an invalid QVariant stands for a null css.
        QTest::addColumn<QList<QVariant>>("cssRows");
        QTest::addColumn<int>("cfgRows");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected"); // invalid: reading fails
        const QList<QVariant> oneCss = {QStringLiteral("<html>wordcontent</html>")};
        QTest::newRow("first cfg row of several")
            << oneCss << 3 << "softname" << QVariant(QStringLiteral("row 0"));
        QTest::newRow("css of first style row") << QList<QVariant>{QStringLiteral("a"), QStringLiteral("b")}
                                                << 1 << "css" << QVariant(QStringLiteral("a"));
        QTest::newRow("empty style table: css is long text")
            << QList<QVariant>{} << 1 << "css" << QVariant(QStringLiteral(""));
        QTest::newRow("null css is long text")
            << QList<QVariant>{QVariant()} << 1 << "css" << QVariant(QStringLiteral(""));
        QTest::newRow("empty cfg table: strict column fails") << oneCss << 0 << "softname" << QVariant();
        QTest::newRow("unknown column fails") << oneCss << 1 << "nosuchcolumn" << QVariant();
    }
    void settingsRows() {
        QFETCH(QList<QVariant>, cssRows);
        QFETCH(int, cfgRows);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        QList<CfgRow> rows;
        for (int i = 0; i < cfgRows; ++i) {
            CfgRow row;
            // Numbered names show which row was read: with three rows the answer must be "row 0".
            row.softname = QStringLiteral("row %1").arg(i);
            rows << row;
        }
        const QString path = m_dir->filePath("xs.cfg");
        writeSettingsFile(path, QString::fromLatin1(TestPassword), cssRows, rows);
        auto db = openStore(path, QString::fromLatin1(TestPassword));
        // The css column lives in the style table, the other columns asked for here in cfg.
        RowQuery query(column == QLatin1String("css") ? QStringLiteral("select css from style")
                                                      : QStringLiteral("select * from cfg"));
        query.open(*db);
        // A QVariant that holds a string is valid whatever its text, so the long-text rows are
        // compared, and only QVariant() leads to the expected exception.
        if (expected.isValid())
            QCOMPARE(query.text(column), expected.toString());
        else
            QVERIFY_THROWS_EXCEPTION(StoreError, query.text(column));
    }

    void nullSettingFailsStrictRead() {
        const QString path = m_dir->filePath("xs.cfg");
        CfgRow row;
        row.firstpageurl = QVariant();
        writeSettingsFile(path, QString::fromLatin1(TestPassword), {QStringLiteral("t")}, {row});
        auto db = openStore(path, QString::fromLatin1(TestPassword));
        RowQuery cfg(QStringLiteral("select * from cfg"));
        cfg.open(*db);
        // Read first to show that the row itself is good, so the failure below belongs to the null
        // column alone.
        QCOMPARE(cfg.text("version"), QStringLiteral("1.3"));
        // value() hands the null on to the caller, while text() on the same column throws.
        QVERIFY(cfg.value("firstpageurl").isNull());
        QVERIFY_THROWS_EXCEPTION(StoreError, cfg.text("firstpageurl"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
