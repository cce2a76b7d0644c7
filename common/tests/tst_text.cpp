// Decoding stored UTF-8 into a string's own buffer.
#include "common/text.h"

#include <QtTest>

using namespace kzw;

class TestText : public QObject {
    Q_OBJECT
private slots:
    // The decoded text is what QString::fromUtf8 makes of the same bytes, whatever the target held.
    void assignUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("before");
        QTest::newRow("ASCII into an empty string") << QByteArray("abandon") << QString();
        QTest::newRow("Chinese into a longer word") << QByteArray("放弃") << QStringLiteral("abandonment");
        QTest::newRow("outside the BMP") << QByteArray("a\xF0\x9F\x98\x80z") << QStringLiteral("ab");
        QTest::newRow("malformed bytes") << QByteArray("ab\xC3(\xFF") << QStringLiteral("x");
        QTest::newRow("a cut-off sequence at the end") << QByteArray("ab\xE6\x94") << QString();
        QTest::newRow("nothing") << QByteArray() << QStringLiteral("abandon");
    }
    void assignUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, before);
        QString target = before;
        kzw::assignUtf8(target, bytes);
        QCOMPARE(target, QString::fromUtf8(bytes));
        kzw::assignUtf8(target, bytes); // and again: no state is carried from the last call
        QCOMPARE(target, QString::fromUtf8(bytes));
    }

    // A buffer of its own is reused; a shared one is left to its other owners.
    void assignUtf8Buffers() {
        QString target = QStringLiteral("a fairly long word to start with");
        target.detach();
        const QChar* buffer = target.constData();
        kzw::assignUtf8(target, "short");
        QCOMPARE(target, QStringLiteral("short"));
        QCOMPARE(target.constData(), buffer);

        const QString other = target;
        kzw::assignUtf8(target, "next");
        QCOMPARE(target, QStringLiteral("next"));
        QCOMPARE(other, QStringLiteral("short"));
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
