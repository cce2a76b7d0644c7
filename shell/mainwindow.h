#pragma once

#include "browser/browserhost.h"
#include "update/updater.h"

#include <QMainWindow>
#include <QPointer>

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
class Speaker;
class Tfrmfirst;
class WebEnvironment;
} // namespace pages
namespace browser {
class BrowserRouter;
}

class ChildTabBar;
class FrameThemes;
class PermanentSubWindow;
class TrayIcon;
class UpdateDialogs;
class UpdatePrompts;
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
    // Ends the application's event loop; QCoreApplication::exit(0) when not given.
    std::function<void()> endApplication;
    // Whether the desktop has a notification area; QSystemTrayIcon's answer when not given.
    std::function<bool()> trayAvailable;
    // The online update: where it looks and what it replaces (no source configured when empty),
    // the questions it asks (dialogs when not given) and how the program starts again.
    update::UpdateSettings updateSettings;
    std::shared_ptr<UpdatePrompts> updatePrompts;
    std::function<void()> restartProgram;
    // Speaks words; the desktop's text-to-speech when not given.
    std::shared_ptr<pages::Speaker> speaker;
    // The learner's review history; under the XDG data folder when empty.
    QString progressPath;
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
    // Shows the word of list row `row` (read once) on the definition page and brings the page to
    // the front.
    void NextDBGrid1CellClick(int row);

    // Menu "学习" and the list's "复习": a review round over the list as it is shown (a modal
    // window); an empty list says so and starts nothing.
    void ReviewClick(bool shuffled);
    // Menu "学习" > "学习进度": the progress window, read afresh from the history and the word list.
    void ProgressClick();
    QWidget* progressWindow() const;

    QMenu* levelMenu() const;
    // The definition page, made at the first show; nullptr before.
    pages::Tfrmfirst* definitionPage() const { return frmfirst; }
    QMdiSubWindow* definitionWindow() const;

    // Commands of the menu "基础设置", the toolbar and the tray.
    void N3Click(); // "界面切换": the window frames switch theme
    void N6Click(); // "在线更新": check for an update now
    void N9Click(); // "关于"
    void N2Click(); // "退出系统": close, every child asked first
    void MenuItem1Click() { N2Click(); }
    void bsSkinSpeedButton1Click(); // "退出": end at once, nobody asked
    void N8Click();                 // "显示主界面": show this window and bring it forward
    void bsTrayIcon1DblClick() { N8Click(); }
    // A double click on a tab (`index` -1: the empty part of the bar) closes the active child.
    void bar1MouseDown(int index);

    FrameThemes& frameThemes() const { return *m_frameThemes; }
    TrayIcon& trayIcon() const { return *m_tray; }
    update::Updater& updater() const { return *auAutoUpgrader1; }
    update::AutomaticCheck& automaticUpdateCheck() const { return *m_automaticCheck; }
    UpdateDialogs& updateDialogs() const { return *m_updateDialogs; }

    // The request to come forward: un-minimise (a maximised window stays maximised) or show a hidden
    // window, then raise the last active window (a dialog open over the main window, or this one).
    void WMRestoreApp();

    // BrowserHost
    QMdiArea* childArea() const override { return m_mdiArea; }
    QWidget* frame() const override { return const_cast<Tfrmmain*>(this); }
    void addChildWindow(QMdiSubWindow* window) override;
    void setTabBarVisible(bool visible) override;
    void bringDefinitionPageToFront() override;

signals:
    // The definition page exists now (shortly after the first show).
    void definitionPageReady();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Every child window's close query runs first; then the application ends.
    void closeEvent(QCloseEvent* event) override;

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

    bool m_firstShown = false;
    bool m_firstFramePainted = false;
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
    FrameThemes* m_frameThemes = nullptr;
    TrayIcon* m_tray = nullptr;
    update::Updater* auAutoUpgrader1 = nullptr;
    update::AutomaticCheck* m_automaticCheck = nullptr;
    UpdateDialogs* m_updateDialogs = nullptr;
    // The banner's new windows open in the desktop's web browser.
    std::unique_ptr<pages::NewWindowFactory> m_bannerWindows;
    pages::Tfrmfirst* frmfirst = nullptr;
    PermanentSubWindow* m_frmfirstWindow = nullptr;
    QPointer<QWidget> m_progressWindow;
};

} // namespace kzw
