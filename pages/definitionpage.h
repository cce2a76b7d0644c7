#pragma once

#include "pages/wordpage.h"

#include <QString>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;

namespace kzw {
struct ProductSettings;
struct WordText;
namespace net {
class AnnouncementFetch;
}
}

namespace kzw::pages {

class NewWindowFactory;
class Speaker;
class WebBrowser;
class WebEnvironment;

// What the definition page takes from the main window when it is made.
struct DefinitionPageSettings {
    QString softName;
    QString softShortName;
    QString softVersion;
    QString firstPageUrl;
    QString pageTemplate;  // word pages are built from it
    QString programFolder; // replaces the authoring prefix of word pages
    QString lookupRoot;
    bool online = false; // whether the machine was online when the page was made

    // The product's fields, the program folder and the look-up root.
    static DefinitionPageSettings from(const ProductSettings& product, const QString& programFolder,
                                       const QString& lookupRoot, bool online);
};

// The permanent definition page (`frmfirst`): the top bar with the home button, the word box, the
// speaker button and the look-up button, the hidden banner strip, the page browser `w1` and the
// gloss panel.
//
// Its inner widgets are its own; the main window talks to it through the calls below. Tests find
// the widgets by their object names.
class Tfrmfirst final : public QWidget {
    Q_OBJECT
public:
    // Requests of `w1` for new windows go to `newWindows`, those of the banner to `bannerWindows`;
    // either may be nullptr (nothing opens). Words are spoken through `speaker` (nullptr: the
    // speaker button stays disabled). All three must outlive the page.
    Tfrmfirst(WebEnvironment& web, DefinitionPageSettings settings, NewWindowFactory* newWindows,
              NewWindowFactory* bannerWindows, Speaker* speaker, QWidget* parent = nullptr);
    ~Tfrmfirst() override;

    // The first navigation: the home page when online, "about:blank" otherwise.
    void FormShow();
    // Home button: always the home page, online or not.
    void bsSkinButton3Click();
    // Look-up: the word box's text, exactly as typed, on the online dictionary.
    void bsSkinButton2Click();
    // The speaker button: speaks the word shown last, or before any word was shown, the word box's
    // text. (The main window gives it the key Ctrl+R.)
    void speakWord();

    // What showWord() did.
    enum class Shown { Word, Nothing, PageOnly };
    // Shows a word: its page built from the template, then its gloss caption and its gloss. A word
    // whose gloss is the empty text changes nothing; a missing word stops after its page.
    Shown showWord(const WordText& text);
    // The open book's short name, for the caption of the words shown from now on.
    void setBookName(const QString& name) { m_settings.softShortName = name; }

    // The banner strip: shown or hidden, its height when not 0, its page when the address is not
    // empty.
    void applyBanner(bool visible, int height, const QString& address);
    // The banner as the start-up announcement sets it: what it has brought so far at once, and
    // what it brings later when it arrives.
    void followAnnouncement(const net::AnnouncementFetch& announcement);

private:
    void FormCreate();
    QWidget* buildTopBar();
    QWidget* buildGlossPanel();
    void updateSpeakerButton();

    DefinitionPageSettings m_settings;
    WordPageBuilder m_pages;
    QToolButton* m_home = nullptr;
    QLineEdit* m_txtword = nullptr;
    Speaker* m_speaker = nullptr;
    QString m_shownWord;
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

} // namespace kzw::pages
