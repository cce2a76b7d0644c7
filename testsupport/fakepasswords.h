#pragma once

#include "sync/passwordstore.h"

#include <QHash>
#include <QMutex>

#include <functional>

namespace kzw::test {

// The desktop's secret service for tests: with `unavailable` set there is none (as on a desktop
// without one), otherwise passwords are kept in memory.
class FakePasswords final : public sync::PasswordStore {
public:
    Lookup lookup(const QString& server, const QString& user) override {
        QMutexLocker lock(&m_mutex);
        ++lookups;
        if (!unavailable.isEmpty())
            return {std::nullopt, {unavailable, QStringLiteral("No secret service (test)")}};
        const auto found = m_kept.constFind(server + u'\n' + user);
        return {found == m_kept.cend() ? std::nullopt : std::optional(*found), {}};
    }
    Unavailable store(const QString& server, const QString& user, const QString& password) override {
        if (whileStoring)
            whileStoring(); // a desktop prompt that waits for the learner
        QMutexLocker lock(&m_mutex);
        if (!unavailable.isEmpty())
            return {unavailable, QStringLiteral("No secret service (test)")};
        m_kept.insert(server + u'\n' + user, password);
        return {};
    }

    QString unavailable = QStringLiteral("系统没有可用的密钥服务");
    int lookups = 0;
    // Runs on the storing thread before a store, outside the lock.
    std::function<void()> whileStoring;

private:
    QMutex m_mutex;
    QHash<QString, QString> m_kept;
};

} // namespace kzw::test
