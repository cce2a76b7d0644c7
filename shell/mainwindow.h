#pragma once

#include "browser/browserhost.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QToolBar;
class QUrl;
class QToolButton;

namespace kzw {

namespace net {
class AnnouncementFetch;
class ConnectionLayer;
class HttpFetcher;
class TWebConnect;
struct AnnouncementResult;
} // namespace net
namespace pages {
class NewWindowFactory;
class Tfrmfirst;
class WebEnvironment;
} // namespace pages
namespace browser {
class BrowserRouter;
}

class ChildTabBar;
class PermanentSubWindow;
class SaveFileChooser;
class UserMessages;
class VocabularySession;
class WordListPanel;
class Tfrmmain;

// What the main window is handed. The session and the web environment belong to the caller and
// must outlive the window.
struct MainWindowDeps {
    VocabularySession* session = nullptr;
    pages::WebEnvironment* web = nullptr;
    std::shared_ptr<net::ConnectionLayer> connection;
    // Where messages go; modal message boxes when not given.
    std::shared_ptr<UserMessages> messages;
    // Where exports go; the save dialog when not given.
    std::shared_ptr<SaveFileChooser> saveChooser;
    // The online dictionary's look-up root; the build setting when empty.
    QString lookupRoot;
    // Opens an address in the desktop's web browser (the banner's new windows); the desktop's
    // handler when not given.
    std::function<void(const QUrl&)> openExternally;
    // Fetches the start-up announcement; libcurl when not given.
    std::shared_ptr<net::HttpFetcher> fetcher;
};

// The main MDI window: menu bar, toolbar, the child tab bar, the word-list panel, the MDI client
// area and the status bar. It builds this chrome and wires what it is handed; the word list lives in
// the session and the panel, the word pages in the definition page. Construction runs the start-up
// sequence (FormCreate); the first show makes the definition page. It hosts the browser children
// that its router makes.
class Tfrmmain final : public QMainWindow, public browser::BrowserHost {
    Q_OBJECT
public:
    explicit Tfrmmain(MainWindowDeps deps, QWidget* parent = nullptr);
    ~Tfrmmain() override;

    VocabularySession& session() const { return *m_session; }
    net::TWebConnect& webConnect() const { return *WebConnect1; }
    QMdiArea* mdiArea() const { return m_mdiArea; }
    ChildTabBar* tabBar() const { return bar1; }
    browser::BrowserRouter& router() const { return *m_router; }
    bool bannerVisible() const { return FBannerVisible; }
    int bannerHeight() const { return FBannerHeight; }
    const QString& bannerUrl() const { return FBannerUrl; }

    // The word list's handlers; a failure is shown in a message box and the program goes on.
    void LoadWordList(const QString& letter);
    void FilterByLevel(int color);
    void SetCurrentLevel(const QVariant& color);
    void RzToolbarButton1Click();
    // Shows the current word on the definition page and brings the page to the front.
    void NextDBGrid1CellClick();

    QMenu* levelMenu() const;
    // The definition page, made at the first show; nullptr before.
    pages::Tfrmfirst* definitionPage() const { return frmfirst; }
    QMdiSubWindow* definitionWindow() const;

    // The request to come forward: un-minimise (a maximised window stays maximised) or show a hidden
    // window, then raise the last active window (a dialog open over the main window, or this one).
    void WMRestoreApp();

    // BrowserHost
    QMdiArea* childArea() const override { return m_mdiArea; }
    QWidget* frame() const override { return const_cast<Tfrmmain*>(this); }
    void addChildWindow(QMdiSubWindow* window) override;
    void setTabBarVisible(bool visible) override;
    void bringDefinitionPageToFront() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildCentralArea();
    void FormCreate();
    void FormResize();
    void FormShow();
    void updateCountText();
    // The announcement arrived (after start-up, from its worker): the banner fields, and the banner
    // step when the definition page is already there.
    void announcementArrived(const net::AnnouncementResult& result);
    // Runs a handler; a failure is shown with its own text and the program goes on.
    void guarded(const std::function<void()>& handler);

    MainWindowDeps m_deps;
    VocabularySession* m_session;
    std::unique_ptr<net::TWebConnect> WebConnect1;
    net::AnnouncementFetch* IdHTTP1 = nullptr;

    bool FBannerVisible = false;
    int FBannerHeight = 0;
    QString FBannerUrl;

    QMenu* bsSkinMainMenu1 = nullptr;
    QToolBar* bsSkinToolBar1 = nullptr;
    QToolButton* bsSkinSpeedButton1 = nullptr;
    ChildTabBar* bar1 = nullptr;
    QSplitter* m_splitter = nullptr;
    WordListPanel* pnlleft = nullptr;
    QMdiArea* m_mdiArea = nullptr;

    browser::BrowserRouter* m_router = nullptr;
    // The banner's new windows open in the desktop's web browser.
    std::unique_ptr<pages::NewWindowFactory> m_bannerWindows;
    pages::Tfrmfirst* frmfirst = nullptr;
    PermanentSubWindow* m_frmfirstWindow = nullptr;
};

} // namespace kzw
