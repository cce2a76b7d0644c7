#pragma once

#include <QLocale>
#include <QStringList>

class QCoreApplication;

namespace kzw {

// Loads Qt's own Chinese texts (standard buttons such as 确定 and 取消, its dialogs, a web page's
// context menu), so that they read like the program's. The program speaks Chinese whatever the
// locale: traditional characters where the learner's locale writes them, simplified otherwise.
// Returns the catalogues loaded (empty when Qt's translations are not installed: Qt's texts then
// stay English, and everything works).
QStringList installQtTranslations(QCoreApplication& application, const QLocale& locale = QLocale::system());

// The Chinese Qt's texts are loaded in for `locale`: "zh_TW" or "zh_CN".
QString qtChineseFor(const QLocale& locale);

} // namespace kzw
