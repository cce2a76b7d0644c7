#pragma once

#include <QObject>
#include <QString>

class QWebEngineProfile;

namespace kzw::pages {

class AppSchemeHandler;

// The program's one web profile, set up in one place: private (nothing stored on disk), the
// program's scheme installed, and no access to file:// for web content.
class WebEnvironment final : public QObject {
    Q_OBJECT
public:
    explicit WebEnvironment(const QString& programFolder, QObject* parent = nullptr);
    ~WebEnvironment() override;

    QWebEngineProfile* profile() const { return m_profile; }
    AppSchemeHandler* scheme() const { return m_scheme; }

private:
    QWebEngineProfile* m_profile;
    AppSchemeHandler* m_scheme;
};

} // namespace kzw::pages
