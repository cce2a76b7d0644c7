// The floor for any Qt WebEngine program: one window holding one web view with a short page, nothing
// else. bench/startup_peers.sh measures it beside the program so its figures read as a ratio.
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(1024, 768);
    view.setHtml(QStringLiteral("<html><body><h1>abandon</h1><p>v. 放弃</p></body></html>"));
    view.show();
    return app.exec();
}
