#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

namespace kzw::pages {

class WebEnvironment;

// The page of a WebBrowser: decides what a request for a new window gets and reports it.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    // Returns the page that receives a new window's content, or nullptr to open nothing.
    using NewWindowHandler = std::function<QWebEnginePage*(QWebEnginePage::WebWindowType)>;

    WebPage(QWebEngineProfile* profile, QObject* parent);
    void setNewWindowHandler(NewWindowHandler handler) { m_newWindow = std::move(handler); }

signals:
    void newWindowRequested(QWebEnginePage::WebWindowType type);

protected:
    QWebEnginePage* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    NewWindowHandler m_newWindow;
};

// A browser as the windows use it: navigate, show an HTML text as the document, history, title and
// location, and the new-window, document-complete, command-state, progress, status-text and close
// events.
class WebBrowser final : public QWebEngineView {
    Q_OBJECT
public:
    enum Command { CommandForward = 1, CommandBack = 2 };

    explicit WebBrowser(WebEnvironment& web, QWidget* parent = nullptr);

    // Starts loading an address; returns at once.
    void Navigate(const QString& address);
    // Makes the HTML bytes the current document, unconverted; any size.
    void LoadHtml(const QByteArray& html);
    void GoBack();
    void GoForward();
    QString LocationName() const;
    QString LocationURL() const;
    WebPage* webPage() const { return m_page; }

signals:
    void NewWindow2(QWebEnginePage::WebWindowType type);
    void DocumentComplete(const QUrl& url, bool ok);
    void CommandStateChange(int command, bool enabled);
    void ProgressChange(int progress);
    void StatusTextChange(const QString& text);
    void WindowClosing();

private:
    WebEnvironment& m_web;
    WebPage* m_page;
};

} // namespace kzw::pages
