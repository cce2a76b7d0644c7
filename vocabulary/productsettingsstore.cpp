/*
 * Opens the settings store and copies its values into one ProductSettings. prepare can start the
 * opening on a worker thread; open takes that result, or opens the store itself when none is
 * pending, and then reads the columns through the two queries.
 */
#include "vocabulary/productsettingsstore.h"

#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"

namespace kzw {

ProductSettingsStore::ProductSettingsStore(QString path, QString password)
    : m_path(std::move(path))
    , m_password(std::move(password))
    , m_css(QStringLiteral("select css from style"))
    , m_cfg(QStringLiteral("select * from cfg")) {}

// Defined here because destroying m_store needs the full sql::Database type, which the header only
// declares.
ProductSettingsStore::~ProductSettingsStore() = default;

void ProductSettingsStore::prepare() {
    if (m_preparing.hasPending() || m_store)
        return;
    // The path and password are copied into the task, so the worker does not read this object's
    // members.
    m_preparing.start([path = m_path, password = m_password](const std::atomic<bool>&) {
        return openStore(path, password);
    });
}

void ProductSettingsStore::open() {
    m_store = m_preparing.hasPending() ? m_preparing.take() : openStore(m_path, m_password);
    m_css.open(*m_store);
    m_cfg.open(*m_store);
    m_settings.pageTemplate = m_css.text(QStringLiteral("css"));
    m_settings.softName = m_cfg.text(QStringLiteral("softname"));
    m_settings.softShortName = m_cfg.text(QStringLiteral("softshortname"));
    m_settings.softVersion = m_cfg.text(QStringLiteral("version"));
    m_settings.firstPageUrl = m_cfg.text(QStringLiteral("firstpageurl"));
    // The announcement address is optional: without it the announcement step simply ends.
    try {
        m_settings.announcementUrl = m_cfg.text(QStringLiteral("adurl"));
    } catch (const StoreError&) {
        // Also drops an address kept from an earlier open.
        m_settings.announcementUrl.reset();
    }
}

} // namespace kzw
