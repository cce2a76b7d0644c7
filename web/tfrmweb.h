#pragma once

#include "web/gauge.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QToolButton;

namespace kzw::web {
class NewWindowFactory;
class WebBrowser;
class WebEnvironment;
} // namespace kzw::web

namespace kzw::web {

class BrowserHost;

// A browser child window's content (`frmweb`): toolbar with the history buttons, the address box
// and the go button; the browser `w1`; the status bar with the status text `st1` and the gauge `g1`.
// Its caption, the text of its tab, follows the page title. It lives in a BrowserSubWindow.
class Tfrmweb final : public QWidget {
    Q_OBJECT
public:
    static const QString OpeningCaption; // "正在打开网页..."
    // The preset addresses of the address box, as stored (with their trailing blanks), sorted.
    static const QStringList PresetAddresses;

    // New windows asked for by this child's page go to `newWindows`.
    Tfrmweb(web::WebEnvironment& web, BrowserHost& host, web::NewWindowFactory* newWindows,
            QWidget* parent = nullptr);
    ~Tfrmweb() override;

    web::WebBrowser* browser() const { return w1; }
    GaugeState gauge() const { return m_gauge; }
    // Whether this child is the host's active child window.
    bool isActiveChild() const;

    void btnbackClick();
    void btnforwardClick();
    // Go: the address box's text trimmed of codes 0 to 32; nothing when that is empty.
    void btnEnterClick();
    // The browser's back (2) or forward (1) availability; only while this child is the active one.
    void w1CommandStateChange(int command, bool enable);
    // A document completed: caption from its title (its address when the title cannot be read),
    // and the address box from its address when this child is active and the box has no focus.
    void w1DocumentComplete();
    void w1ProgressChange(int progress, int progressMax);
    void w1StatusTextChange(const QString& text);
    // The page asked to close its window: the child closes.
    void w1CloseQuery();
    // The close query: a browser child never refuses.
    bool FormCloseQuery();

private:
    void FormCreate();
    void setCaption(const QString& caption);
    void applyGauge();

    BrowserHost& m_host;
    QToolButton* btnback = nullptr;
    QToolButton* btnforward = nullptr;
    QComboBox* IEAddress1 = nullptr;
    QToolButton* btnEnter = nullptr;
    web::WebBrowser* w1 = nullptr;
    QLabel* st1 = nullptr;
    QProgressBar* g1 = nullptr;
    GaugeState m_gauge;
    // Gone as soon as this child starts to go, before its widgets: answers that arrive late check it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace kzw::web
