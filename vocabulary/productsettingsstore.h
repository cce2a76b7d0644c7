#pragma once

#include "common/backgroundtask.h"
#include "vocabulary/productsettings.h"
#include "vocabulary/rowquery.h"

#include <QString>

#include <memory>

namespace kzw {

namespace sql {
class Database;
}

// The product settings store xs.cfg, opened with its key, and the settings read from it.
class ProductSettingsStore final {
public:
    ProductSettingsStore(QString path, QString password);
    ~ProductSettingsStore();
    ProductSettingsStore(const ProductSettingsStore&) = delete;
    ProductSettingsStore& operator=(const ProductSettingsStore&) = delete;

    // Starts opening the store on a worker thread: deriving its key takes a while, and the program
    // can build its application meanwhile. open() takes the result at its turn.
    void prepare();
    // Opens the store (or takes the one prepare() opened) and reads the settings in their stored
    // order. Throws StoreError.
    void open();
    const ProductSettings& settings() const { return m_settings; }

private:
    QString m_path;
    QString m_password;
    ProductSettings m_settings;
    // Declared before the queries that read it, so that it closes last.
    std::unique_ptr<sql::Database> m_store;
    BackgroundTask<std::unique_ptr<sql::Database>> m_preparing;
    RowQuery m_css;
    RowQuery m_cfg;
};

} // namespace kzw
