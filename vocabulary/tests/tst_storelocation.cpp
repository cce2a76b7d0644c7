// Which vocabulary file a learner works on: the one beside the program where the learner may write
// it, otherwise the learner's own copy, made whole or not at all.
#include "testsupport/fixtures.h"
#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/storelocation.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList wordsOf(VocabularySession& session) {
    QStringList words;
    for (int row = 0; row < session.list().rowCount(); ++row)
        words << session.list().query().valueAt(row, QStringLiteral("word")).value.toString();
    return words;
}

} // namespace

class TestStoreLocation : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_shipped = std::make_unique<QTemporaryDir>();
        writeStores(m_shipped->path(), {word("abandon"), word("abide")});
        m_home = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        m_shipped.reset();
        m_home.reset();
    }

    // A program folder the learner may write keeps its store there; nothing is copied.
    void writableFolderKeepsTheStoreBeside() {
        const QString data = m_home->filePath("kzw");
        QCOMPARE(learnerVocabulary(m_shipped->path(), data), m_shipped->filePath("wd.cfg"));
        QVERIFY(!QFileInfo::exists(data));
    }

    // The package's files stay as shipped even for one who may write them (an administrator).
    void aPackagedProgramAlwaysGivesACopy() {
        QFile mark(m_shipped->filePath("packaged"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        const QString data = m_home->filePath("kzw");
        const QString copy = learnerVocabulary(m_shipped->path(), data);
        QCOMPARE(copy, QDir(data).filePath("wd.cfg"));
        QCOMPARE(contents(copy), contents(m_shipped->filePath("wd.cfg")));
        QCOMPARE(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The folder is the learner's alone too.
        QCOMPARE(QFile::permissions(data) &
                     (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    // A system-wide installation: the first start copies the shipped store, levels go into the copy,
    // later starts use that copy, and the shipped files stay byte for byte as they were.
    void readOnlyFolderGivesEachLearnerACopy() {
        ReadOnlyFolder program({m_shipped->filePath("wd.cfg"), m_shipped->filePath("xs.cfg")});
        if (!program.isReady())
            QSKIP(qPrintable(program.reason()));
        const QByteArray shipped = contents(program.filePath("wd.cfg"));
        const QByteArray settings = contents(program.filePath("xs.cfg"));
        const QString data = m_home->filePath("share/kzw");
        {
            VocabularySession session(program.path(), QString::fromLatin1(TestPassword));
            session.shelf().setLearnerDataFolder(data);
            session.open(); // xs.cfg is read-only too: opened without being written
            QCOMPARE(session.shelf().path(), QDir(data).filePath("wd.cfg"));
            QCOMPARE(session.settings().softShortName, QStringLiteral("六级"));
            session.levels().setLevel(session.list().rowIdAt(1), level::Two, QDateTime::currentDateTime());
        }
        {
            VocabularySession again(program.path(), QString::fromLatin1(TestPassword));
            again.shelf().setLearnerDataFolder(data);
            again.open();
            QCOMPARE(again.levels().levelCounts(), (LevelCounts{0, 1, 0})); // the same copy, not made again
        }
        QCOMPARE(contents(program.filePath("wd.cfg")), shipped);
        QCOMPARE(contents(program.filePath("xs.cfg")), settings);
        QCOMPARE(QDir(data).entryList(QDir::Files), QStringList{"wd.cfg"}); // no temporary file left
    }

    // A copy the learner already has is used as it is, never replaced by the shipped one.
    void anExistingCopyIsUsedAsItIs() {
        ReadOnlyFolder program({m_shipped->filePath("wd.cfg"), m_shipped->filePath("xs.cfg")});
        if (!program.isReady())
            QSKIP(qPrintable(program.reason()));
        const QString data = m_home->filePath("kzw");
        QVERIFY(QDir().mkpath(data));
        writeWordFile(QDir(data).filePath("wd.cfg"), {word("zeal", level::Three)});
        VocabularySession session(program.path(), QString::fromLatin1(TestPassword));
        session.shelf().setLearnerDataFolder(data);
        session.open();
        QCOMPARE(wordsOf(session), QStringList{"zeal"});
    }

    // When the copy cannot be made the start fails (its message follows), and nothing is left.
    void anUnwritableDataFolderFailsCleanly() {
        ReadOnlyFolder program({m_shipped->filePath("wd.cfg"), m_shipped->filePath("xs.cfg")});
        if (!program.isReady())
            QSKIP(qPrintable(program.reason()));
        ReadOnlyFolder home({});
        QVERIFY(home.isReady());
        const QString data = home.filePath("kzw");
        VocabularySession session(program.path(), QString::fromLatin1(TestPassword));
        session.shelf().setLearnerDataFolder(data);
        QVERIFY_THROWS_EXCEPTION(StoreError, session.open());
        QVERIFY(!QFileInfo::exists(data));
        QVERIFY(!session.list().isOpen());
    }

    // A kill while the copy is written never leaves a store under the real name that is not whole;
    // the next start makes a whole copy.
    void killsDuringTheCopyLeaveNoHalfStore() {
        QList<WordRow> rows;
        const QString gloss(20000, QLatin1Char('x'));
        for (int i = 0; i < 1500; ++i) { // about 30 MB
            WordRow row = word(QStringLiteral("w%1").arg(i));
            row.details = gloss;
            rows << row;
        }
        writeStores(m_shipped->path(), rows);
        ReadOnlyFolder program({m_shipped->filePath("wd.cfg"), m_shipped->filePath("xs.cfg")});
        if (!program.isReady())
            QSKIP(qPrintable(program.reason()));
        const QByteArray shipped = contents(program.filePath("wd.cfg"));
        int interrupted = 0;
        for (int round = 0; round < 12; ++round) {
            QTemporaryDir home;
            const QString data = home.filePath("kzw");
            QProcess copier;
            copier.start(QStringLiteral(KZW_VOCABULARY_COPIER), {program.path(), data});
            QVERIFY(copier.waitForReadyRead(10000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(0, 250)));
            copier.kill();
            copier.waitForFinished();
            const bool finished = copier.readAllStandardOutput().contains("done");
            const QString copy = QDir(data).filePath("wd.cfg");
            if (!finished && !QFileInfo::exists(copy))
                ++interrupted;
            if (QFileInfo::exists(copy))
                QVERIFY(contents(copy) == shipped);
            QCOMPARE(learnerVocabulary(program.path(), data), copy);
            QVERIFY(contents(copy) == shipped);
        }
        qInfo("%d of 12 copies were cut short by the kill", interrupted);
    }

private:
    std::unique_ptr<QTemporaryDir> m_shipped;
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_GUILESS_MAIN(TestStoreLocation)
#include "tst_storelocation.moc"
