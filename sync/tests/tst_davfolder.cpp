// The sync folder on real WebDAV servers started on 127.0.0.1 (Apache with mod_dav_fs, rclone):
// folders, new files that are never overwritten, listings, reading back, a wrong password and a
// folder that refuses writes.
#include "net/curlfetch.h"
#include "sync/davfolder.h"
#include "testsupport/davservers.h"

#include <QtTest>

using namespace kzw;
using namespace kzw::sync;
using kzw::test::DavServer;

Q_DECLARE_METATYPE(DavServer::Kind)

class TestDavFolder : public QObject {
    Q_OBJECT
private slots:
    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://dav.jianguoyun.com/dav/kzw/" << true;
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080/kzw/" << true;
        QTest::newRow("http elsewhere") << "http://dav.example.org/kzw/" << false;
        QTest::newRow("http on localhost by name") << "http://localhost/kzw/" << false;
        QTest::newRow("credentials inside") << "https://user:pass@dav.example.org/" << false;
        QTest::newRow("a query") << "https://dav.example.org/?x=1" << false;
        QTest::newRow("ftp") << "ftp://dav.example.org/" << false;
        QTest::newRow("no host") << "https:///kzw/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QCOMPARE(addressProblem(address).isEmpty(), usable);
    }

    void servers_data() {
        QTest::addColumn<DavServer::Kind>("kind");
        QTest::newRow("Apache mod_dav_fs") << DavServer::Kind::Apache;
        QTest::newRow("rclone serve webdav") << DavServer::Kind::Rclone;
    }

    void filesAreNewOnce_data() { servers_data(); }
    void filesAreNewOnce() {
        QFETCH(DavServer::Kind, kind);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;
        DavFolder folder(fetcher, {server.url("kzw/"), DavServer::User, DavServer::Password});

        DavResult result;
        QVERIFY(folder.list(QStringLiteral("abc/"), result).entries.empty());
        QVERIFY2(result.ok(), qPrintable(result.message)); // a folder not made yet lists empty
        QVERIFY2(folder.makeFolder(QStringLiteral("abc")).ok(), "first");
        QVERIFY2(folder.makeFolder(QStringLiteral("abc")).ok(), "again: there already");

        // A folder the server refuses to make is no success.
        DavFolder readOnly(fetcher, {server.url("readonly/"), DavServer::User, DavServer::Password});
        QCOMPARE(readOnly.makeFolder(QStringLiteral("abc")).failure, DavFailure::Permission);

        const QByteArray first = "first segment\n";
        const DavResult put = folder.putNew(QStringLiteral("abc/1.log"), first);
        QVERIFY2(put.ok(), qPrintable(put.message));
        const DavResult again = folder.putNew(QStringLiteral("abc/1.log"), "second\n");
        QCOMPARE(again.failure,
                 DavFailure::Exists); // never overwritten, whatever the server does with If-None-Match
        QCOMPARE(folder.get(QStringLiteral("abc/1.log"), 1024).body, first);
        QVERIFY(folder.putNew(QStringLiteral("abc/2.log"), "x").ok());

        const Listing top = folder.list(QString(), result);
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(top.entries.size(), std::size_t(1));
        QCOMPARE(top.entries.front().name, QStringLiteral("abc"));
        QVERIFY(top.entries.front().folder);
        const Listing inside = folder.list(QStringLiteral("abc/"), result);
        QVERIFY2(result.ok(), qPrintable(result.message));
        QStringList names;
        for (const DavEntry& entry : inside.entries)
            names << entry.name + ":" + QString::number(entry.size);
        names.sort();
        QCOMPARE(names, (QStringList{"1.log:14", "2.log:1"}));
    }

    void wrongPassword_data() { servers_data(); }
    void wrongPassword() {
        QFETCH(DavServer::Kind, kind);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;
        DavFolder folder(fetcher, {server.url("kzw/"), DavServer::User, "wrong"});
        DavResult result;
        folder.list(QString(), result);
        QCOMPARE(result.failure, DavFailure::Login);
        QCOMPARE(folder.putNew(QStringLiteral("x.log"), "x").failure, DavFailure::Login);
        QVERIFY(!QFile::exists(server.diskPath("kzw/x.log")));
        QVERIFY(result.message.contains(QStringLiteral("登录失败")));
    }

    void readOnlyFolder_data() { servers_data(); }
    void readOnlyFolder() {
        QFETCH(DavServer::Kind, kind);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;
        DavFolder folder(fetcher, {server.url("readonly/"), DavServer::User, DavServer::Password});
        const DavResult put = folder.putNew(QStringLiteral("x.log"), "x");
        QCOMPARE(put.failure, DavFailure::Permission);
        QVERIFY(put.message.contains(QStringLiteral("没有权限")));
        QVERIFY(!QFile::exists(server.diskPath("readonly/x.log")));
    }

    // "测试连接" names the first step that fails, and writes nothing but the computer's own folder.
    void connectionTest_data() {
        QTest::addColumn<DavServer::Kind>("kind");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("failure");
        for (const auto& [kind, name] :
             {std::pair{DavServer::Kind::Apache, "Apache"}, std::pair{DavServer::Kind::Rclone, "rclone"}}) {
            QTest::addRow("%s: works", name)
                << kind << "kzw/" << DavServer::Password << int(DavFailure::None);
            QTest::addRow("%s: a folder not made yet", name)
                << kind << "kzw/new/" << DavServer::Password << int(DavFailure::None);
            QTest::addRow("%s: wrong password", name) << kind << "kzw/"
                                                      << "wrong" << int(DavFailure::Login);
            QTest::addRow("%s: no right to write", name)
                << kind << "readonly/" << DavServer::Password << int(DavFailure::Permission);
        }
    }
    void connectionTest() {
        QFETCH(DavServer::Kind, kind);
        QFETCH(QString, folder);
        QFETCH(QString, password);
        QFETCH(int, failure);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;
        const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
        const DavResult result = testConnection(fetcher, {server.url(folder), DavServer::User, password}, id);
        QCOMPARE(int(result.failure), failure);
        QCOMPARE(result.message.isEmpty(), failure == int(DavFailure::None));
        QCOMPARE(QFileInfo(server.diskPath(folder + id)).isDir(), failure == int(DavFailure::None));
        if (failure == int(DavFailure::None)) // the only thing written
            QCOMPARE(QDir(server.diskPath(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{id});
    }

    void connectionTestRefusesAddresses() {
        net::CurlFetcher fetcher;
        const DavResult result = testConnection(fetcher, {"http://dav.example.org/kzw/", "u", "p"}, "x");
        QCOMPARE(result.failure, DavFailure::Address);
        QVERIFY(result.message.contains("https"));
    }
};

QTEST_GUILESS_MAIN(TestDavFolder)
#include "tst_davfolder.moc"
