#include "sync/syncstatus.h"

#include <QLocale>
#include <QStringList>

namespace kzw::sync {

namespace {

QString whenText(const QDateTime& at, const QDateTime& now) {
    const QDate day = at.date();
    if (day == now.date())
        return at.toString(QStringLiteral("HH:mm:ss"));
    const QString time = at.toString(QStringLiteral("HH:mm"));
    if (day.year() == now.date().year())
        return QStringLiteral("%1月%2日 %3").arg(day.month()).arg(day.day()).arg(time);
    return QStringLiteral("%1年%2月%3日 %4").arg(day.year()).arg(day.month()).arg(day.day()).arg(time);
}

QString movedText(int sent, int received) {
    if (sent == 0 && received == 0)
        return QStringLiteral("没有新记录");
    QStringList parts;
    if (sent > 0)
        parts << QStringLiteral("发出 %1 条").arg(QLocale(QLocale::English).toString(sent));
    if (received > 0)
        parts << QStringLiteral("收到 %1 条").arg(QLocale(QLocale::English).toString(received));
    return parts.join(QStringLiteral("，"));
}

} // namespace

QString syncedStatus(const QDateTime& at, const QDateTime& now, int sent, int received) {
    return QStringLiteral("上次同步：%1，%2").arg(whenText(at, now), movedText(sent, received));
}

QString skippedSegmentNote(const QString& origin, const QString& name, const QString& reason) {
    return QStringLiteral("来自另一台电脑（编号 %1）的记录文件 %2/%3 无法使用：%4。"
                          "其他记录照常合并；请在那台电脑上把悦词坊更新到最新版本后再同步一次。")
        .arg(origin.left(8), origin, name, reason);
}

} // namespace kzw::sync
