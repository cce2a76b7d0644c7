#pragma once

#include "pages/appscheme.h"

#include <QApplication>
#include <QtTest>

// QTEST_MAIN for tests that show web views: the program's scheme is registered before the
// application object exists, as the program does.
#define KZW_WEB_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char* argv[]) {                                                                       \
        kzw::pages::registerAppScheme();                                                                     \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                          \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
