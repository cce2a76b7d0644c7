// Claims the single-copy lock like the program does and reports on standard output:
// "primary <pid>" and then "restore <token>" for each request ("restore" alone without a token),
// "forwarded" when another copy runs and was asked, "refused <unreachable|unsure> <reason>" when this
// start may not run. An optional first argument is how long a forwarding copy tries, in ms.
//
// "--squat <name>" instead holds the abstract socket <name> and says "squatting", as a program of
// another account might.
#include "app/singleinstance.h"
#include "common/privatefolder.h"

#include <QCoreApplication>
#include <QLocalServer>

#include <cstdio>
#include <unistd.h>

namespace {

int squat(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server.listen(QString::fromLocal8Bit(argv[2]))) {
        std::printf("cannot squat %s\n", qPrintable(server.errorString()));
        return 4;
    }
    std::puts("squatting");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    using kzw::app::SingleInstance;
    if (argc == 3 && qstrcmp(argv[1], "--squat") == 0)
        return squat(argc, argv);
    SingleInstance instance(kzw::learnerDataFolder());
    const int timeoutMs = argc > 1 ? QByteArray(argv[1]).toInt() : 8000;
    const auto role = instance.claim(SingleInstance::activationToken(), timeoutMs);
    if (role == SingleInstance::Role::Forwarded) {
        std::puts("forwarded");
        return 0;
    }
    if (role != SingleInstance::Role::Primary) {
        std::printf("refused %s %s\n", role == SingleInstance::Role::Unreachable ? "unreachable" : "unsure",
                    qPrintable(instance.errorString()));
        return 3;
    }
    QCoreApplication app(argc, argv);
    if (!instance.listen())
        std::printf("not listening %s\n", qPrintable(instance.errorString()));
    QObject::connect(&instance, &SingleInstance::restoreRequested, [](const QByteArray& token) {
        const QByteArray line = token.isEmpty() ? QByteArray("restore") : QByteArray("restore ") + token;
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    });
    std::printf("primary %d\n", int(::getpid()));
    std::fflush(stdout);
    return app.exec();
}
