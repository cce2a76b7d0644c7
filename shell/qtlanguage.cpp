/*
 * Chooses a Chinese catalogue name for a locale and installs Qt's own translations by it. For each
 * catalogue, installQtTranslations() tries the name from qtChineseFor() first and the simplified
 * one second, and stops at the first that loads.
 */
#include "shell/qtlanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace kzw {

QString qtChineseFor(const QLocale& locale) {
    // A script given in the locale decides; the territory counts only under AnyScript. Hong Kong
    // with simplified script gives zh_CN, with AnyScript zh_TW.
    const bool traditional = locale.language() == QLocale::Chinese &&
                             (locale.script() == QLocale::TraditionalHanScript ||
                              (locale.script() == QLocale::AnyScript &&
                               (locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong ||
                                locale.territory() == QLocale::Macao)));
    return traditional ? QStringLiteral("zh_TW") : QStringLiteral("zh_CN");
}

QStringList installQtTranslations(QCoreApplication& application, const QLocale& locale) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList loaded;
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        // A catalogue Qt has only in simplified characters is better than English.
        for (const QString& chinese : {qtChineseFor(locale), QStringLiteral("zh_CN")}) {
            const QString name = QStringLiteral("%1_%2").arg(QLatin1String(catalogue), chinese);
            auto translator = std::make_unique<QTranslator>(&application);
            if (translator->load(name, folder)) {
                // The application is the translator's parent and deletes it; one that failed to
                // load goes with the unique_ptr.
                QCoreApplication::installTranslator(translator.release());
                loaded << name;
                break;
            }
        }
    }
    return loaded;
}

} // namespace kzw
