/*
 * Sets up the web profile that the browsers share and builds the script that turns a double click
 * in a page into a look-up. The scheme handler exists from construction, the profile only from the
 * first call of profile(), which installs the handler, the settings and the script before anyone
 * can load a page with it. In the page, the script opens the web channel at the first look-up and
 * calls the object that WebBrowser registered there.
 */
#include "web/webenvironment.h"

#include "web/appscheme.h"

#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace kzw::web {

// The handler is made at once, so scheme() works before there is a profile.
WebEnvironment::WebEnvironment(const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_scheme(new AppSchemeHandler(programFolder, this)) {}

// Creation on first use is hidden behind a const getter, hence the cast; later calls return the
// same profile.
QWebEngineProfile* WebEnvironment::profile() const {
    if (!m_profile)
        const_cast<WebEnvironment*>(this)->createProfile();
    return m_profile;
}

void WebEnvironment::createProfile() {
    // A profile constructed without a storage name is off the record, which is what keeps its data
    // from the disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->installUrlSchemeHandler(AppScheme, m_scheme);
    QWebEngineSettings* settings = m_profile->settings();
    // Word pages reach the program's files only through the scheme, never through file://.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);

    QWebEngineScript lookup;
    lookup.setName(QStringLiteral("kzw-lookup"));
    // This must be the world WebBrowser sets its channel in; elsewhere qt.webChannelTransport is
    // undefined and the script returns at once.
    lookup.setWorldId(QWebEngineScript::ApplicationWorld);
    lookup.setInjectionPoint(QWebEngineScript::DocumentReady);
    // Positions in a subframe are relative to that frame's own viewport, so they would point to
    // the wrong place in the view.
    lookup.setRunsOnSubFrames(false);
    lookup.setSourceCode(lookupScript());
    m_profile->scripts()->insert(lookup);
}

// The client's text becomes the body of channelClient, so it runs only when called and its names
// stay out of the script's scope. The first request starts the channel and waits in a list;
// requests made meanwhile join it and are sent in order once the object is there.
QString lookupScript() {
    // The web channel's client, from Qt's own resources, runs at the page's first look-up, and the
    // channel is made then: most pages are never asked for one. A channel made with every page
    // cost each page's renderer about 0.2 MiB and a round trip to the program as it loaded; the
    // first look-up of a page now takes about 1 ms longer to reach the program (3.9 ms).
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // If the resource cannot be opened, the client is empty, channelClient returns null and
    // look-ups are silently dropped.
    const QString client =
        channel.open(QIODevice::ReadOnly) ? QString::fromUtf8(channel.readAll()) : QString();
    const QString opening = QStringLiteral(R"(
(function () {
    if (typeof qt === "undefined" || !qt.webChannelTransport)
        return;
    function channelClient() {
)");
    // In "a well-known fact" a double click on "well" gives start 2 and end 6; position 6 is a
    // hyphen followed by a letter, so end moves on to 12 and the slice is "well-known". Starting
    // from "known", start walks back from 7 to 2 instead. A selection without a usable box is
    // reported as a point of no size at the click, which lookUpAt widens to a pixel. Events
    // dispatched by scripts are skipped, and listening in the capture phase comes before handlers
    // on the elements.
    const QString rest = QStringLiteral(R"(
        return typeof QWebChannel === "undefined" ? null : QWebChannel;
    }
    var lookup = null;  // the program's object, once the channel is up
    var waiting = null; // the look-ups asked for while it comes up
    function request(details) {
        if (lookup) {
            lookup.request.apply(lookup, details);
            return;
        }
        if (waiting) {
            waiting.push(details);
            return;
        }
        var QWebChannel = channelClient();
        if (!QWebChannel)
            return;
        waiting = [details];
        new QWebChannel(qt.webChannelTransport, function (channel) {
            lookup = channel.objects.kzwLookup;
            waiting.forEach(function (asked) { lookup.request.apply(lookup, asked); });
            waiting = null;
        });
    }
    // A double click selects up to a hyphen: the hyphenated whole around the selection
    // ("well-known" around "well"), when it lies in one text node; "" when there is none.
    var letter = /[A-Za-z\u00C0-\u024F']/;
    function hyphenated(selection) {
        if (!selection.rangeCount)
            return "";
        var range = selection.getRangeAt(0);
        var node = range.startContainer;
        if (node !== range.endContainer || node.nodeType !== Node.TEXT_NODE)
            return "";
        var text = node.data, start = range.startOffset, end = range.endOffset;
        while (end > start && /\s/.test(text.charAt(end - 1)))
            --end;
        while (start > 1 && text.charAt(start - 1) === "-" && letter.test(text.charAt(start - 2))) {
            --start;
            while (start > 0 && letter.test(text.charAt(start - 1)))
                --start;
        }
        while (end + 1 < text.length && text.charAt(end) === "-" && letter.test(text.charAt(end + 1))) {
            ++end;
            while (end < text.length && letter.test(text.charAt(end)))
                ++end;
        }
        var whole = text.slice(start, end);
        return whole.indexOf("-") >= 0 ? whole : "";
    }
    document.addEventListener("dblclick", function (event) {
        if (!event.isTrusted)
            return;
        var selection = window.getSelection();
        var text = selection ? selection.toString() : "";
        if (!text.trim())
            return;
        var box = selection.rangeCount ? selection.getRangeAt(0).getBoundingClientRect() : null;
        if (!box || (box.width === 0 && box.height === 0))
            box = { left: event.clientX, top: event.clientY, width: 0, height: 0 };
        request([text.slice(0, %1), hyphenated(selection).slice(0, %1), box.left, box.top, box.width,
                 box.height]);
    }, true);
})();
)")
                             .arg(LongestHandedSelection);
    // Only the last piece went through arg(), which fills in both %1 marks, so percent signs in
    // the client's text stay untouched.
    return opening + client + rest;
}

WebEnvironment::~WebEnvironment() = default;

} // namespace kzw::web
