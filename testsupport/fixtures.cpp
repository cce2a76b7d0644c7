/*
 * Builds the files, folders and processes that tests run against. Word and settings stores are
 * written from plain row structs into new SQLite files, and two classes make a folder that is very
 * small or refuses writes. Those two need rights the machine may not give, so they record success
 * and a reason for a skip instead of failing. Their destructors undo the mount or the permissions
 * first, since the temporary folder inside them can only be deleted after that.
 */
#include "testsupport/fixtures.h"

#include "vocabulary/schema.h"
#include "vocabulary/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace kzw::test {

// The word "apple" gets the kind "A" and a gloss that contains the word, so that rows can be told
// apart; webdetails and checkbox keep the defaults of WordRow.
WordRow word(const QString& text, const QVariant& color) {
    WordRow row;
    row.word = text;
    row.details = QStringLiteral("%1 的词义").arg(text);
    row.kind = text.left(1).toUpper();
    row.color = color;
    return row;
}

void writeWordFile(const QString& path, const QList<WordRow>& rows) {
    // Clears away a file from an earlier call, so the table is created in an empty database and
    // holds only these rows.
    QFile::remove(path);
    sql::Database db(path, sql::Database::Mode::Create);
    createWordTable(db);
    sql::Statement insert(
        db, QStringLiteral("INSERT INTO word (checkbox, color, word, details, webdetails, kind) "
                           "VALUES (?, ?, ?, ?, ?, ?)"));
    // One transaction: a commit per row would sync the disk for every row.
    db.exec(QStringLiteral("BEGIN"));
    for (const auto& row : rows) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset. The
        // values then follow the column order of the INSERT, not the field order of WordRow.
        insert.reset();
        insert.bindAll({row.checkbox, row.color, row.word, row.details, row.webdetails, row.kind});
        insert.step();
    }
    db.exec(QStringLiteral("COMMIT"));
}

void writeSettingsFile(const QString& path, const QString& password, const QList<QVariant>& cssRows,
                       const QList<CfgRow>& cfgRows) {
    QFile::remove(path);
    sql::Database db(path, sql::Database::Mode::Create);
    // The key is set before createSettingsTables does the first write. An empty password sets no
    // key at all.
    if (!password.isEmpty())
        db.setKey(password);
    createSettingsTables(db);
    sql::Statement style(db, QStringLiteral("INSERT INTO style (css) VALUES (?)"));
    for (const auto& css : cssRows) {
        style.reset();
        style.bind(1, css);
        style.step();
    }
    sql::Statement cfg(
        db, QStringLiteral("INSERT INTO cfg (softname, softshortname, version, firstpageurl, adurl) "
                           "VALUES (?, ?, ?, ?, ?)"));
    for (const auto& row : cfgRows) {
        cfg.reset();
        cfg.bindAll({row.softname, row.softshortname, row.version, row.firstpageurl, row.adurl});
        cfg.step();
    }
}

void writeStores(const QString& folder, const QList<WordRow>& rows) {
    const QDir dir(folder);
    writeWordFile(dir.filePath(QStringLiteral("wd.cfg")), rows);
    // Whoever opens this file needs the same TestPassword; the word file beside it is written
    // without a key.
    writeSettingsFile(dir.filePath(QStringLiteral("xs.cfg")), QString::fromLatin1(TestPassword),
                      {QStringLiteral("<html><body>wordcontent</body></html>")}, {CfgRow{}});
}

namespace {

// Mounts a tmpfs of `size` on `folder` (root only).
bool mountTmpfs(const QString& folder, const QString& size) {
    // execute() gives a negative value when the program cannot start or crashes, so that counts as
    // a failed mount just like a non-zero exit code.
    return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                       QStringLiteral("-o"), QStringLiteral("size=") + size,
                                                       QStringLiteral("tmpfs"), folder}) == 0;
}

} // namespace

TinyFileSystem::TinyFileSystem(const QString& size) {
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    m_mounted = mountTmpfs(m_folder.path(), size);
    if (!m_mounted)
        m_reason = QStringLiteral("mounting a tmpfs is not allowed here");
}

TinyFileSystem::~TinyFileSystem() {
    // Unmounts only what the constructor mounted, and does so before m_folder is destroyed,
    // because a mount point cannot be removed.
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_folder.path()});
}

QString TinyFileSystem::filePath(const QString& name) const {
    return m_folder.filePath(name);
}

// Call this only when isMounted() is true: otherwise the folder lies on the ordinary disk, and
// that is what would fill up.
void TinyFileSystem::fill() const {
    QFile filler(filePath(QStringLiteral("filler")));
    // Unbuffered, so each write reaches the file system at once and a full disk shows in its
    // result. With 64 KiB free, 64 blocks fit and the next write falls short, which ends the loop.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size()) {
    }
}

ReadOnlyFolder::ReadOnlyFolder(const QStringList& files) {
    if (::geteuid() == 0) {
        m_mounted = mountTmpfs(m_folder.path(), QStringLiteral("256m"));
        if (!m_mounted) {
            m_reason = QStringLiteral("mounting a tmpfs is not allowed here");
            return;
        }
    }
    for (const QString& file : files) {
        // The files land side by side under their bare names, and copy() never overwrites:
        // "/a/x.db" and "/b/x.db" together fail on the second.
        if (!QFile::copy(file, filePath(QFileInfo(file).fileName()))) {
            m_reason = QStringLiteral("cannot copy %1").arg(file);
            return;
        }
    }
    if (m_mounted) {
        // The remount has to follow the copying, which needs a writable mount. If it fails,
        // m_mounted is still true and the destructor unmounts.
        m_ready = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"),
                                                              m_folder.path()}) == 0;
        if (!m_ready)
            m_reason = QStringLiteral("cannot remount the tmpfs read-only");
        return;
    }
    for (const QString& file : files)
        QFile::setPermissions(filePath(QFileInfo(file).fileName()), QFile::ReadOwner | QFile::ReadGroup);
    // The folder comes last, since nothing can be copied in once it loses write permission. It
    // keeps the execute bit, without which the files inside could not be opened.
    m_ready = QFile::setPermissions(path(), QFile::ReadOwner | QFile::ExeOwner);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_folder.path()});
    else
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString pathUnderAFile(const QString& folder) {
    QFile blocker(QDir(folder).filePath(QStringLiteral("blocker")));
    // Opening for writing creates the empty file. The obstacle is a file where a folder is needed,
    // not a permission, so it stops root too.
    blocker.open(QIODevice::WriteOnly);
    return QDir(folder).filePath(QStringLiteral("blocker/kzw/progress.db"));
}

ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    // Also false when the program cannot be started. Either way the caller gets the default
    // result, exit code -1 with both texts empty, even if something was printed before the
    // timeout.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash is reported as -1 as well, but what the tool had printed is kept.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace kzw::test
