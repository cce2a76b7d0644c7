#pragma once

#include "pages/wordpage.h"
#include "web/webparts.h"

#include <QString>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;

namespace kzw::web {

class NewWindowFactory;
class WebBrowser;
class WebEnvironment;

// The permanent definition page (`frmfirst`): the top bar with the home button, the word box, the
// speaker button and the look-up button, the hidden banner strip, the page browser `w1` and the
// gloss panel.
//
// Its inner widgets are its own; the main window talks to it through the calls below. Tests find
// the widgets by their object names.
class Tfrmfirst final : public QWidget, public DefinitionPage {
    Q_OBJECT
public:
    // Requests of `w1` for new windows go to `newWindows`, those of the banner to `bannerWindows`;
    // either may be nullptr (nothing opens). Words are spoken through `speaker` (nullptr: the
    // speaker button stays disabled). All three must outlive the page.
    Tfrmfirst(WebEnvironment& web, DefinitionPageSettings settings, NewWindowFactory* newWindows,
              NewWindowFactory* bannerWindows, speech::Speaker* speaker, QWidget* parent = nullptr);
    ~Tfrmfirst() override;

    QWidget* widget() override { return this; }
    void FormShow() override;
    // Home button: always the home page, online or not.
    void bsSkinButton3Click();
    // Look-up: the word box's text, exactly as typed, on the online dictionary.
    void bsSkinButton2Click();
    // The speaker button. (The main window gives it the key Ctrl+R.)
    void speakWord() override;
    Shown showWord(const WordText& text) override;
    void setBook(const QString& name, bool own) override;
    void applyBanner(bool visible, int height, const QString& address) override;

private slots:
    void updateSpeakerButton();

private:
    void FormCreate();
    // The caption above the gloss of the word shown, for the open book.
    QString glossCaption() const;
    QWidget* buildTopBar();
    QWidget* buildGlossPanel();

    DefinitionPageSettings m_settings;
    pages::WordPageBuilder m_pages;
    QToolButton* m_home = nullptr;
    QLineEdit* m_txtword = nullptr;
    speech::Speaker* m_speaker = nullptr;
    QString m_shownWord;
    QString m_bookName; // the open book's short name
    bool m_ownBook = false;
    QToolButton* m_speak = nullptr;
    QPushButton* m_lookUp = nullptr;
    QWidget* m_pnlweb = nullptr;
    WebBrowser* m_banner = nullptr;
    std::function<void()> m_makeBanner;
    WebBrowser* m_w1 = nullptr;
    QSplitter* m_split = nullptr;
    QGroupBox* m_groupBox = nullptr;
    QPlainTextEdit* m_details = nullptr;
};

} // namespace kzw::web
