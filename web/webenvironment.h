#pragma once

#include "web/heaptrim.h"

#include <QObject>
#include <QRect>
#include <QString>

class QWebEngineProfile;
class QWidget;

namespace kzw::web {

class AppSchemeHandler;

// The program's one web profile, set up in one place: private (nothing stored on disk), the
// program's scheme installed, and no access to file:// for web content. The profile, and with it
// the web engine, is made when it is first asked for, so the program's window can appear first.
class WebEnvironment final : public QObject {
    Q_OBJECT
public:
    explicit WebEnvironment(const QString& programFolder, QObject* parent = nullptr);
    ~WebEnvironment() override;

    QWebEngineProfile* profile() const;
    AppSchemeHandler* scheme() const { return m_scheme; }
    // Every view of the profile reports its finished loads here: the memory their painting freed
    // is handed back once the pages have settled.
    void pageLoaded() { m_heapTrim.pageLoaded(); }
    // A page asked to look up `selection`, shown at `anchor` (global coordinates) in `view`, within
    // the hyphenated whole `hyphenated` (or none): every page of the profile comes here (see
    // lookupScript), and the look-up's owner answers.
    void requestLookup(QWidget* view, const QString& selection, const QRect& anchor,
                       const QString& hyphenated) {
        emit lookupRequested(view, selection, anchor, hyphenated);
    }

signals:
    void lookupRequested(QWidget* view, const QString& selection, const QRect& anchor,
                         const QString& hyphenated);

private:
    void createProfile();

    QuietHeapTrim m_heapTrim;
    QWebEngineProfile* m_profile = nullptr;
    AppSchemeHandler* m_scheme;
};

// The script every page of the profile runs in a world of its own, where the page's scripts cannot
// reach: a double click that selects a word asks the program, through the web channel object
// `kzwLookup` (the channel is made at the page's first look-up), to look the selection up. The
// page can ask for a look-up and learns nothing back.
QString lookupScript();
// The longest selection a page hands over; anything longer is cut here and refused by the look-up.
inline constexpr int LongestHandedSelection = 256;

} // namespace kzw::web
