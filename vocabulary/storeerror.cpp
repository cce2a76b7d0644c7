/*
 * Turns an engine failure on a store file into a text for the learner, chosen by result code, and
 * passes the code and the engine's words along.
 */
#include "vocabulary/storeerror.h"

#include <sqlite3.h>

namespace kzw {

namespace {

// The common causes of a failed write, in the learner's words; empty for the rest.
QString causeOf(int engineCode) {
    // The low byte of an extended code is its primary code: 266 (SQLITE_IOERR_READ) gives 10,
    // SQLITE_IOERR.
    switch (engineCode & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("文件是只读的，或没有写入它的权限");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("文件正被另一个程序锁定");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("文件不是有效的数据库，或已损坏");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开文件");
    case SQLITE_IOERR:
        return QStringLiteral("读写磁盘时出错");
    default:
        return {};
    }
}

} // namespace

StoreError fileFailure(const QString& what, const QString& path, const StoreError& cause) {
    // Code 0 means the engine did not fail, so there is no cause to look up.
    if (!cause.engineCode())
        return cause.within(what);
    const QString reason = causeOf(cause.engineCode());
    QString text = what + QStringLiteral("：") + (reason.isEmpty() ? cause.message() : reason) +
                   QStringLiteral("\n文件：") + path;
    // Without a known reason the cause's message already stands in the first line.
    if (!reason.isEmpty() && !cause.engineText().isEmpty())
        text += QStringLiteral("\n详细信息：") + cause.engineText();
    return StoreError(text, cause.engineCode(), cause.engineText());
}

} // namespace kzw
