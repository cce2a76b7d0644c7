// Claims the single-copy lock like the program does and reports on standard output:
// "primary <pid>" and then "restore" for each request, or "forwarded" when another copy runs.
#include "app/singleinstance.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    kzw::app::SingleInstance instance(kzw::app::privateRuntimeFolder());
    const auto role = instance.claim(8000);
    if (role == kzw::app::SingleInstance::Role::Forwarded) {
        std::puts("forwarded");
        return 0;
    }
    if (role == kzw::app::SingleInstance::Role::Failed) {
        std::printf("failed %s\n", qPrintable(instance.errorString()));
        return 3;
    }
    QCoreApplication app(argc, argv);
    if (!instance.listen()) {
        std::printf("failed %s\n", qPrintable(instance.errorString()));
        return 4;
    }
    QObject::connect(&instance, &kzw::app::SingleInstance::restoreRequested, [] {
        std::puts("restore");
        std::fflush(stdout);
    });
    std::printf("primary %d\n", int(::getpid()));
    std::fflush(stdout);
    return app.exec();
}
