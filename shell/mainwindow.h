#pragma once

#include "vocabulary/rowquery.h"
#include "vocabulary/wordstatements.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QTabBar;
class QToolBar;
class QToolButton;

namespace kzw {

namespace sql {
class Database;
}
namespace net {
class ConnectionLayer;
class TWebConnect;
} // namespace net
namespace pages {
class PermanentSubWindow;
class Tfrmfirst;
class WebEnvironment;
} // namespace pages

class SaveFileChooser;
class UserMessages;
class WordListPanel;
class WordQuery;
class Tfrmmain;

// What the main window is given from outside, so tests can hand in their own.
struct MainWindowDeps {
    QString programFolder;    // holds wd.cfg and xs.cfg
    QString settingsPassword; // key of xs.cfg
    std::shared_ptr<net::ConnectionLayer> connection;
    std::shared_ptr<UserMessages> messages;
    // Where exports go; the save dialog unless tests hand in their own.
    std::shared_ptr<SaveFileChooser> saveChooser;
    // The web profile; made at the first show when not given.
    std::shared_ptr<pages::WebEnvironment> web;
    // The online dictionary's look-up root; the build setting when empty.
    QString lookupRoot;
    // The start-up announcement step, run when the machine is online; may throw.
    std::function<void(Tfrmmain&)> announcementStep;
};

// The main MDI window: menu bar, toolbar, the child tab bar, the word-list panel, the MDI client
// area and the status bar. Construction runs the start-up sequence (FormCreate).
class Tfrmmain final : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmmain(MainWindowDeps deps, QWidget* parent = nullptr);
    ~Tfrmmain() override;

    // Product settings and the word-list state, as the start-up sequence left them.
    const QString& currentSql() const { return FCurrentSql.text; }
    const WordStatement& currentStatement() const { return FCurrentSql; }
    const QString& pageTemplate() const { return FPageTemplate; }
    const QString& softName() const { return FSoftName; }
    const QString& softShortName() const { return FSoftShortName; }
    const QString& softVersion() const { return FSoftVersion; }
    const QString& firstPageUrl() const { return FFirstPageUrl; }
    bool bannerVisible() const { return FBannerVisible; }

    WordQuery& wordQuery() const { return *qrytemp; }
    const RowQuery& settingsQuery() const { return qrycfg; }
    net::TWebConnect& webConnect() const { return *WebConnect1; }
    QMdiArea* mdiArea() const { return m_mdiArea; }

    // Re-runs the word list for all words or one letter group and makes it the base statement.
    void LoadWordList(const QString& letter);
    // Re-runs the base statement restricted to one level, or to every word with a level (0).
    void FilterByLevel(int color);
    // The level commands of the grid's pop-up menu: a level value, or null to take the word off.
    void SetCurrentLevel(const QVariant& color);
    // Exports the open list to a file the user chooses.
    void RzToolbarButton1Click();
    QMenu* levelMenu() const;
    // Shows the current word's page, caption and gloss on the definition page.
    void NextDBGrid1CellClick();
    // The definition page, made at the first show; nullptr before.
    pages::Tfrmfirst* definitionPage() const { return frmfirst; }
    QMdiSubWindow* definitionWindow() const;

    // The request to come forward: restore from minimised or hidden, then raise the last active
    // window (a dialog open over the main window, or the main window).
    void WMRestoreApp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void FormCreate();
    void openStores();
    void FormResize();
    void FormShow();
    void updateCountText();
    // Runs a handler; a failure is shown with its own text and the program goes on.
    void guarded(const std::function<void()>& handler);
    void letters1Change(const QString& text);

    MainWindowDeps m_deps;

    // Stores and queries, owned for the whole run.
    std::unique_ptr<sql::Database> ABSDatabase1;
    std::unique_ptr<sql::Database> ABSDatabase2;
    WordQuery* qrytemp;
    RowQuery qrycss;
    RowQuery qrycfg;
    std::unique_ptr<net::TWebConnect> WebConnect1;

    WordStatement FCurrentSql;
    QString FPageTemplate;
    QString FSoftName;
    QString FSoftShortName;
    QString FSoftVersion;
    QString FFirstPageUrl;
    bool FBannerVisible = false;
    int FBannerHeight = 0;
    QString FBannerUrl;

    QMenu* bsSkinMainMenu1 = nullptr;
    QToolBar* bsSkinToolBar1 = nullptr;
    QToolButton* bsSkinSpeedButton1 = nullptr;
    QTabBar* bar1 = nullptr;
    QSplitter* m_splitter = nullptr;
    WordListPanel* pnlleft = nullptr;
    QMdiArea* m_mdiArea = nullptr;

    std::shared_ptr<pages::WebEnvironment> m_web;
    pages::Tfrmfirst* frmfirst = nullptr;
    pages::PermanentSubWindow* m_frmfirstWindow = nullptr;
};

} // namespace kzw
