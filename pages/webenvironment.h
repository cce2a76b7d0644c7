#pragma once

#include <QObject>
#include <QString>

class QWebEngineProfile;

namespace kzw::pages {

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

private:
    void createProfile();

    QWebEngineProfile* m_profile = nullptr;
    AppSchemeHandler* m_scheme;
};

} // namespace kzw::pages
