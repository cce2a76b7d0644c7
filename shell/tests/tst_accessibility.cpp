// What a screen reader finds in the main window: every text the learner sees, through QAccessible.
#include "shell/mainwindow.h"
#include "shell/wordgrid.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/webtestmain.h"

#include <QAccessible>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// Every name in the accessible tree below `root`, depth first.
QStringList namesBelow(QAccessibleInterface* root, int depth = 0) {
    QStringList names;
    if (!root || depth > 12)
        return names;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        names << child->text(QAccessible::Name);
        names << namesBelow(child, depth + 1);
    }
    return names;
}

QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeStores(m_dir.path(),
                    {word("abandon", 255), word("abide", 7829503), word("bear", 13158655), word("zeal")});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir.path());
        m_fixture->connection->connectedState = 0;
        m_fixture->start();
        QVERIFY(m_fixture->show());
    }
    void cleanupTestCase() { m_fixture.reset(); }

    // Texts found by name anywhere under a widget of the window.
    void textsUnderWidgets_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("text");
        QTest::newRow("footer: the total") << "NextDBGrid1Footer"
                                           << "合计";
        QTest::newRow("footer: the count") << "NextDBGrid1Footer"
                                           << "4个词条";
        QTest::newRow("grid: a word") << "NextDBGrid1"
                                      << "abandon";
        QTest::newRow("grid: level one swatch") << "NextDBGrid1"
                                                << "一级重点记忆";
        QTest::newRow("grid: level two swatch") << "NextDBGrid1"
                                                << "二级重点记忆";
        QTest::newRow("grid: level three swatch") << "NextDBGrid1"
                                                  << "三级重点记忆";
        QTest::newRow("panel caption") << "pnlleft"
                                       << "六级词汇列表";
        QTest::newRow("letter box") << "letters1"
                                    << "全部词汇";
    }
    void textsUnderWidgets() {
        QFETCH(QString, widget);
        QFETCH(QString, text);
        QWidget* found = window().findChild<QWidget*>(widget);
        QVERIFY(found);
        QAccessibleInterface* iface = accessibleOf(found);
        QVERIFY(iface);
        const QStringList names = namesBelow(iface)
                                  << iface->text(QAccessible::Name) << iface->text(QAccessible::Value);
        QVERIFY2(names.contains(text), qPrintable(names.join(" | ")));
    }

    // Buttons name what they do, whether or not they show a caption.
    void buttonNames_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("home (icon only)") << "bsSkinButton3"
                                          << "主页";
        QTest::newRow("look-up") << "bsSkinButton2"
                                 << "在线查词";
        QTest::newRow("export") << "RzToolbarButton1"
                                << "导出词汇";
        QTest::newRow("exit") << "bsSkinSpeedButton1"
                              << "退出";
        QTest::newRow("level box") << "bsSkinCheckRadioBox4"
                                   << "全部重点记忆";
    }
    void buttonNames() {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QWidget* found = window().findChild<QWidget*>(button);
        QVERIFY(found);
        QCOMPARE(accessibleOf(found)->text(QAccessible::Name), name);
    }

    // The swatch of a word without a level reads as nothing, and the hidden check-box column is not
    // read at all.
    void gridReadsOnlyWhatItShows() {
        auto* grid = window().findChild<WordGrid*>("NextDBGrid1");
        QAccessibleTableInterface* table = accessibleOf(grid)->tableInterface();
        QVERIFY(table);
        const QStringList names = namesBelow(accessibleOf(grid));
        QVERIFY2(!names.contains("False") && !names.contains("True"), qPrintable(names.join(" | ")));
        QAccessibleInterface* noLevel = table->cellAt(3, 1);
        QVERIFY(noLevel);
        QCOMPARE(noLevel->text(QAccessible::Name), QString());
    }

    // The level commands can be found while the pop-up menu is open.
    void levelMenuWhileOpen() {
        QMenu* menu = window().levelMenu();
        menu->popup(window().mapToGlobal(QPoint(50, 50)));
        QTRY_VERIFY(menu->isVisible());
        const QStringList names = namesBelow(accessibleOf(menu));
        menu->hide();
        for (const char* item : {"设置为一级重点", "设置为二级重点", "设置为三级重点", "解除重点记忆"})
            QVERIFY2(names.contains(QString::fromUtf8(item)), qPrintable(names.join(" | ")));
    }

private:
    Tfrmmain& window() const { return m_fixture->window(); }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

KZW_WEB_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
