#pragma once

#include "web/appscheme.h"

#include <QApplication>
#include <QtTest>

// QTEST_MAIN for tests that show web views: the program's scheme is registered, and a shared OpenGL
// context asked for, before the application object exists, as the web engine expects of a program
// that links it. (The program loads it later, and its web side sees to both then.)
#define KZW_WEB_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char* argv[]) {                                                                       \
        kzw::web::registerAppScheme();                                                                       \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                          \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
