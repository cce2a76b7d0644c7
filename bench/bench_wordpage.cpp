// From a click on a word to the browser's load-finished, against loading the same bytes into a
// bare QWebEngineView in the same run.
#include "benchutil.h"
#include "pages/wordpage.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "shell/wordlistmodel.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"
#include "web/appscheme.h"
#include "web/definitionpage.h"
#include "web/webbrowser.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

#include <stdexcept>

using namespace kzw;
using namespace kzw::test;

// Times two loads of the same word pages: one by calling the main window's cell-click handler, one
// by handing prebuilt HTML to a plain web view. The HTML for the plain view is built before any
// timing, so its figure covers loading alone, while the window's figure also includes selecting
// the row and whatever the click handler does. Both sides are loaded once untimed, then measured
// one after the other, the plain view first, each load ending at its page's loadFinished signal.
int main(int argc, char* argv[]) {
    web::registerAppScheme();
    // Qt needs this attribute set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: kzw_bench_wordpage <data folder>\n");
        return 2;
    }
    const QString folder = app.arguments().at(1);
    constexpr int Clicks = 41;

    const auto fixture = bench::windowFixture(folder, false);
    Tfrmmain& window = bench::startWindow(*fixture);
    // The definition page is made after the window's first frame.
    if (!fixture->show())
        throw std::runtime_error("the definition page was not made");
    QWebEnginePage* ours = definitionPage(window)->findChild<web::WebBrowser*>(QStringLiteral("w1"))->page();
    auto* grid = window.findChild<WordGrid*>(QStringLiteral("NextDBGrid1"));

    // The bytes of the pages the clicks show, for the bare view.
    std::vector<QByteArray> pages;
    const QString resources = pages::folderUrlPath(QDir(folder).absolutePath());
    // Takes every seventh row: 0, 7, 14, up to 280 for 41 clicks, so the list needs at least 281
    // entries. The timed clicks use the same stride, which keeps page n paired with row n * 7.
    for (int row = 0; row < Clicks; ++row) {
        const QString webdetails =
            fieldText(fixture->session().list().entryAt(row * 7).webdetails, QStringLiteral("webdetails"));
        pages.push_back(
            pages::BuildWordPage(fixture->session().settings().pageTemplate, webdetails, resources).toUtf8());
    }

    QWebEngineView bare;
    // An equal viewport gives both engines the same area to lay out and paint.
    bare.resize(definitionPage(window)->findChild<web::WebBrowser*>(QStringLiteral("w1"))->size());
    bare.show();
    // The trailing slash makes relative links resolve inside the folder; without it they would
    // resolve against its parent.
    const QUrl base = QUrl::fromLocalFile(QDir(folder).absolutePath() + QLatin1Char('/'));
    // Warm both engines up once.
    bench::loadAndWait(bare.page(),
                       [&] { bare.setContent(pages[0], QStringLiteral("text/html;charset=utf-8"), base); });
    bench::loadAndWait(ours, [&] { window.NextDBGrid1CellClick(0); });

    int next = 0;
    const double bareMs = bench::medianMs(Clicks, [&] {
        const QByteArray& bytes = pages[size_t(next++ % Clicks)];
        bench::loadAndWait(bare.page(),
                           [&] { bare.setContent(bytes, QStringLiteral("text/html;charset=utf-8"), base); });
    });
    // Starts again at the first page, so both measures go through the pages in the same order.
    next = 0;
    const double oursMs = bench::medianMs(Clicks, [&] {
        const int row = (next++ % Clicks) * 7;
        // The click runs inside the callback because loadAndWait connects to loadFinished before
        // calling it.
        bench::loadAndWait(ours, [&] {
            grid->setCurrentIndex(grid->model()->index(row, WordListModel::WordColumn));
            window.NextDBGrid1CellClick(row);
        });
    });
    std::printf("word page: click to load-finished (median of %d)\n", Clicks);
    std::printf("  %-34s %13s %13s %9s\n", "", "ours", "bare view", "ratio");
    bench::row("word page", oursMs, bareMs);
    return 0;
}
