#pragma once

#include <QMdiSubWindow>
#include <QString>
#include <QWidget>

#include <memory>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;

namespace kzw::net {
class ConnectionLayer;
class TWebConnect;
} // namespace kzw::net

namespace kzw::pages {

class WebBrowser;
class WebEnvironment;

// What the definition page takes from the main window when it is made.
struct DefinitionPageSettings {
    QString softName;
    QString softVersion;
    QString firstPageUrl;
    QString lookupRoot;
    std::shared_ptr<net::ConnectionLayer> connection;
};

// The permanent definition page (`frmfirst`): the top bar with the home button, the word box and
// the look-up button, the hidden banner strip, the page browser `w1` and the gloss panel.
class Tfrmfirst final : public QWidget {
    Q_OBJECT
public:
    Tfrmfirst(WebEnvironment& web, DefinitionPageSettings settings, QWidget* parent = nullptr);
    ~Tfrmfirst() override;

    // The first navigation: the home page when online, "about:blank" otherwise.
    void FormShow();
    // Home button: always the home page, online or not.
    void bsSkinButton3Click();
    // Look-up: the word box's text, exactly as typed, on the online dictionary.
    void bsSkinButton2Click();

    WebBrowser* w1() const { return m_w1; }
    WebBrowser* EmbeddedWB1() const { return m_banner; }
    QWidget* pnlweb() const { return m_pnlweb; }
    QLineEdit* txtword() const { return m_txtword; }
    QGroupBox* RzGroupBox1() const { return m_groupBox; }
    QPlainTextEdit* details() const { return m_details; }
    net::TWebConnect& webConnect() const { return *m_webConnect; }

private:
    void FormCreate();
    QWidget* buildTopBar();
    QWidget* buildGlossPanel();

    DefinitionPageSettings m_settings;
    std::unique_ptr<net::TWebConnect> m_webConnect;
    QToolButton* m_home = nullptr;
    QLineEdit* m_txtword = nullptr;
    QPushButton* m_lookUp = nullptr;
    QWidget* m_pnlweb = nullptr;
    WebBrowser* m_banner = nullptr;
    WebBrowser* m_w1 = nullptr;
    QSplitter* m_split = nullptr;
    QGroupBox* m_groupBox = nullptr;
    QPlainTextEdit* m_details = nullptr;
};

// The MDI child that holds the definition page: it cannot be closed or minimised.
class PermanentSubWindow final : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit PermanentSubWindow(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace kzw::pages
