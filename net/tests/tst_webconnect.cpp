// The connection checker's rules: the connect step, the load-time order and the version.
#include "net/webconnect.h"
#include "testsupport/fakeconnectionlayer.h"

#include <QtTest>

using namespace kzw::net;
using kzw::test::FakeConnectionLayer;

class TestWebConnect : public QObject {
    Q_OBJECT
private slots:
    void freshComponentIsAllFalse() {
        TWebConnect component(std::make_shared<FakeConnectionLayer>());
        QVERIFY(!component.Active());
        QVERIFY(!component.Connect());
        QVERIFY(!component.Prompt());
    }

    // Building a form applies Active, Connect, Prompt, Version in that order.
    void loadTimeOrder_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("dials");
        QTest::newRow("offline: one unattended dial") << 0 << QList<int>{ConnectionLayer::ForceUnattended};
        QTest::newRow("online: nothing") << 1 << QList<int>{};
        QTest::newRow("no platform service counts as online") << -1 << QList<int>{};
    }
    void loadTimeOrder() {
        QFETCH(int, state);
        QFETCH(QList<int>, dials);
        auto layer = std::make_shared<FakeConnectionLayer>();
        layer->connectedState = state;
        TWebConnect component(layer);
        component.applyStoredSettings();
        QCOMPARE(layer->dialFlags, dials);
        QCOMPARE(layer->hangups, 0);
        QVERIFY(component.Active() && component.Connect() && component.Prompt());
        QCOMPARE(component.IsConnected(), state != 0);
    }

    void connectStep_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QList<int>>("dials");
        QTest::addColumn<int>("hangups");
        QTest::newRow("offline, prompt: dial may ask") << true << true << 0 << true << QList<int>{1} << 0;
        QTest::newRow("offline, no prompt: unattended") << true << false << 0 << true << QList<int>{2} << 0;
        QTest::newRow("online, connect: nothing") << true << true << 1 << true << QList<int>{} << 0;
        QTest::newRow("online, disconnect: hang up") << true << true << 1 << false << QList<int>{} << 1;
        QTest::newRow("offline, disconnect: nothing") << true << true << 0 << false << QList<int>{} << 0;
        QTest::newRow("inactive, offline: nothing") << false << true << 0 << true << QList<int>{} << 0;
        QTest::newRow("inactive, online, disconnect: nothing")
            << false << true << 1 << false << QList<int>{} << 0;
    }
    void connectStep() {
        QFETCH(bool, active);
        QFETCH(bool, prompt);
        QFETCH(int, state);
        QFETCH(bool, value);
        QFETCH(QList<int>, dials);
        QFETCH(int, hangups);
        auto layer = std::make_shared<FakeConnectionLayer>();
        layer->connectedState = state;
        TWebConnect component(layer);
        component.setActive(active);
        component.setPrompt(prompt);
        component.setConnect(value);
        QCOMPARE(component.Connect(), value);
        QCOMPARE(layer->dialFlags, dials);
        QCOMPARE(layer->hangups, hangups);
    }

    void inactiveStillQueries() {
        auto layer = std::make_shared<FakeConnectionLayer>();
        layer->connectedState = 0;
        TWebConnect component(layer);
        component.setConnect(true);
        QCOMPARE(layer->queries, 0);
        QVERIFY(!component.IsConnected());
        QCOMPARE(layer->queries, 1);
    }

    void everyAssignmentRunsTheStep() {
        auto layer = std::make_shared<FakeConnectionLayer>();
        layer->connectedState = 0; // the dial fails: the machine stays offline
        TWebConnect component(layer);
        component.setActive(true);
        component.setConnect(true);
        component.setConnect(true);
        QCOMPARE(layer->dialFlags, (QList<int>{2, 2}));
        QVERIFY(component.Connect());
        QVERIFY(!component.IsConnected());
    }

    void versionIgnoresAssignments() {
        TWebConnect component(std::make_shared<FakeConnectionLayer>());
        QCOMPARE(component.Version(), QStringLiteral("1.1.0.0"));
        component.setVersion(QStringLiteral("9.9"));
        QCOMPARE(component.Version(), QStringLiteral("1.1.0.0"));
    }
};

QTEST_GUILESS_MAIN(TestWebConnect)
#include "tst_webconnect.moc"
