#pragma once

#include "web/webparts.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace kzw::web {

class NewWindowFactory;
class WebEnvironment;

// The page of a WebBrowser: hands a request for a new window to its factory.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    // `newWindows` may be nullptr (then no window opens); it must outlive the page.
    WebPage(QWebEngineProfile* profile, NewWindowFactory* newWindows, QObject* parent);

protected:
    QWebEnginePage* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    NewWindowFactory* m_newWindows;
};

// A browser as the windows use it: navigate, show an HTML text as the document, history, title and
// location, and the document-complete, command-state, progress, status-text and close events. Its
// requests for new windows go to the factory it is given.
class WebBrowser final : public QWebEngineView, public HtmlView {
    Q_OBJECT
public:
    enum Command { CommandForward = 1, CommandBack = 2 };

    // `newWindows` may be nullptr: the browser then opens no new windows.
    WebBrowser(WebEnvironment& web, NewWindowFactory* newWindows, QWidget* parent = nullptr);

    // Starts loading an address; returns at once.
    void Navigate(const QString& address);
    // Makes the HTML bytes the current document, unconverted; any size.
    void LoadHtml(const QByteArray& html);
    QWidget* widget() override { return this; }
    void showHtml(const QByteArray& html) override { LoadHtml(html); }
    void GoBack();
    void GoForward();
    QString LocationName() const;
    QString LocationURL() const;
    WebPage* webPage() const { return m_page; }
    // Asks for a look-up of `selection` at `area` of the page (CSS pixels of the viewport), as the
    // page's script and the context menu's "查词" do; `hyphenated` is the hyphenated whole the
    // selection stands in, when the script found one.
    void requestLookup(const QString& selection, const QRectF& area, const QString& hyphenated = {});

signals:
    void DocumentComplete(const QUrl& url, bool ok);
    void CommandStateChange(int command, bool enabled);
    void ProgressChange(int progress);
    void StatusTextChange(const QString& text);
    void WindowClosing();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The same at `inView`, in the view's own coordinates.
    void lookUpAt(const QString& selection, const QRect& inView, const QString& hyphenated = {});

private:
    WebEnvironment& m_web;
    WebPage* m_page;
};

} // namespace kzw::web
