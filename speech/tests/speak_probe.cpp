// Shows the definition page with the program's own speaker and reports its speaker button on
// standard output: "enabled", or "disabled <the reason it shows>". On a line "show" from standard
// input it shows the word "abandon", as a click on the list does; on "speak" it clicks the button;
// on "stall" it reports "stall <ms>", the longest its event loop stood still since the last click.
// It runs until its input closes.
#include "common/modules.h"
#include "speech/texttospeech.h"
#include "vocabulary/wordentry.h"
#include "web/appscheme.h"
#include "web/definitionpage.h"
#include "web/webenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    kzw::web::registerAppScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    kzw::web::WebEnvironment web(folder.path());
    kzw::speech::TextToSpeechSpeaker speaker(kzw::moduleDirectory());
    kzw::web::Tfrmfirst page(web, kzw::web::DefinitionPageSettings{}, nullptr, nullptr, &speaker);
    page.show();
    auto* button = page.findChild<QToolButton*>(QStringLiteral("btnspeak"));
    page.findChild<QLineEdit*>(QStringLiteral("txtword"))->setText(QStringLiteral("abandon"));
    if (button->isEnabled())
        std::puts("enabled");
    else
        std::printf("disabled %s\n", qPrintable(button->toolTip()));
    std::fflush(stdout);

    // The event loop's longest pause since the last click: a window that waits for the speech engine
    // stands still.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestStall = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    ticks.start(10);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64];
        const ssize_t read = ::read(STDIN_FILENO, line, sizeof line);
        if (read <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        const QByteArray command(line, int(read));
        if (command.contains("show"))
            page.showWord(kzw::WordText{QStringLiteral("abandon"), QStringLiteral("v. 放弃"),
                                        QStringLiteral("<p>abandon</p>")});
        if (command.contains("speak")) {
            longestStall = 0;
            sinceTick.restart();
            button->click();
            longestStall = std::max(longestStall, sinceTick.elapsed()); // the click itself
        }
        if (command.contains("stall")) {
            std::printf("stall %lld\n", static_cast<long long>(longestStall));
            std::fflush(stdout);
        }
    });
    return app.exec();
}
