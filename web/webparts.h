#pragma once

// The program's web side as the rest of the program sees it. Everything made with the web engine
// (the definition page, browser children, the review card) lives behind these classes, in the module
// kzw_web that the program loads after its first frame: the window and its list never wait for the
// web engine's libraries. Web views draw without OpenGL, through Qt Quick's software renderer, so
// the program's windows stay plain raster windows and no OpenGL driver is ever loaded.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QUrl;
class QWidget;

namespace kzw {
struct ProductSettings;
struct WordText;
namespace speech {
class Speaker;
}
} // namespace kzw

namespace kzw::web {

class BrowserHost;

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

// The permanent definition page, as the main window drives it.
class DefinitionPage {
public:
    virtual ~DefinitionPage() = default;

    virtual QWidget* widget() = 0;
    // The first navigation: the home page when online, "about:blank" otherwise.
    virtual void FormShow() = 0;
    // Speaks the word shown last, or before any word was shown, the word box's text.
    virtual void speakWord() = 0;

    // What showWord() did.
    enum class Shown { Word, Nothing, PageOnly };
    // Shows a word: its page built from the template, then its gloss caption and its gloss. A word
    // whose gloss is the empty text changes nothing; a missing word stops after its page.
    virtual Shown showWord(const WordText& text) = 0;
    // The open book: its short name, and whether it is the learner's own book. The title and the
    // caption of the word shown follow at once, and so do the words shown from now on.
    virtual void setBook(const QString& name, bool own) = 0;
    // The banner strip: shown or hidden, its height when not 0, its page when the address is not
    // empty.
    virtual void applyBanner(bool visible, int height, const QString& address) = 0;
};

// A view that shows pages the program builds (the review card).
class HtmlView {
public:
    virtual ~HtmlView() = default;
    virtual QWidget* widget() = 0;
    // Makes the HTML bytes the view's document.
    virtual void showHtml(const QByteArray& html) = 0;
};

// The web side: one per program run, outliving every window made over it.
class WebParts {
public:
    virtual ~WebParts() = default;

    // Where every page's look-up requests go: the selection, where it is shown (global coordinates)
    // in which view, and the hyphenated whole it stands in ("well-known" around "well"; empty when
    // none). An empty handler drops them.
    using LookupHandler = std::function<void(QWidget* view, const QString& selection, const QRect& anchor,
                                             const QString& hyphenated)>;
    virtual void setLookupHandler(LookupHandler handler) = 0;

    // The definition page, owned by whoever takes its widget. Its pages' requests for new windows
    // open browser children in `host`; its banner's go to `openExternally`. `speaker` may be nullptr
    // and must outlive the page. nullptr when the web side cannot be used (see unavailableReason()).
    virtual DefinitionPage* makeDefinitionPage(const DefinitionPageSettings& settings,
                                               speech::Speaker* speaker, BrowserHost& host,
                                               std::function<void(const QUrl&)> openExternally) = 0;
    // A view for program-built pages under `parent`, which owns it; it takes no focus and opens no
    // windows. nullptr when the web side cannot be used.
    virtual HtmlView* makeHtmlView(QWidget* parent) = 0;

    // Why the web side cannot be used (a text for the learner); empty while it can.
    virtual QString unavailableReason() const = 0;

    // Starts loading what the web side needs on a thread of its own, so it is ready by the first
    // page; parts that need nothing loaded do nothing.
    virtual void preload() {}
};

// The module's factory: the web side for the program folder.
inline constexpr char makeWebPartsSymbol[] = "kzw_make_web_parts";
using MakeWebParts = WebParts* (*)(const QString& programFolder);

} // namespace kzw::web
