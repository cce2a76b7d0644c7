// Shows the definition page with the program's own speaker and reports its speaker button on
// standard output: "enabled", or "disabled <the reason it shows>". On a line "speak" from standard
// input it clicks the button. It runs until its input closes.
#include "pages/appscheme.h"
#include "pages/definitionpage.h"
#include "common/modules.h"
#include "pages/texttospeech.h"
#include "pages/webenvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    kzw::pages::registerAppScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    kzw::pages::WebEnvironment web(folder.path());
    kzw::pages::TextToSpeechSpeaker speaker(kzw::moduleDirectory());
    kzw::pages::Tfrmfirst page(web, kzw::pages::DefinitionPageSettings{}, nullptr, nullptr, &speaker);
    page.show();
    auto* button = page.findChild<QToolButton*>(QStringLiteral("btnspeak"));
    page.findChild<QLineEdit*>(QStringLiteral("txtword"))->setText(QStringLiteral("abandon"));
    if (button->isEnabled())
        std::puts("enabled");
    else
        std::printf("disabled %s\n", qPrintable(button->toolTip()));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64];
        const ssize_t read = ::read(STDIN_FILENO, line, sizeof line);
        if (read <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        if (QByteArray(line, int(read)).contains("speak"))
            button->click();
    });
    return app.exec();
}
