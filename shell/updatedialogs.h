#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QProgressDialog;
class QWidget;

namespace kzw {

class FailurePresenter;

namespace update {
class Updater;
struct UpdateInfo;
struct UpdateResult;
} // namespace update

// The questions the online update asks the learner; tests answer them instead.
class UpdatePrompts {
public:
    virtual ~UpdatePrompts() = default;
    virtual bool askToUpgrade(const QString& version, QWidget* parent) = 0;
    // A user name and password for a server that asks; nothing when the learner cancels.
    virtual std::optional<std::pair<QString, QString>> askCredentials(const QString& server,
                                                                      QWidget* parent) = 0;
    virtual bool askToRestart(QWidget* parent) = 0;
};

// The questions as dialogs.
class DialogPrompts final : public UpdatePrompts {
public:
    bool askToUpgrade(const QString& version, QWidget* parent) override;
    std::optional<std::pair<QString, QString>> askCredentials(const QString& server,
                                                              QWidget* parent) override;
    bool askToRestart(QWidget* parent) override;
};

// Shows what the updater reports: the seven message kinds, the question to upgrade, the download's
// progress (which the learner can cancel) and the offer to restart. An automatic check says
// nothing when there is no update or the server cannot be reached.
class UpdateDialogs final : public QObject {
    Q_OBJECT
public:
    UpdateDialogs(update::Updater& updater, UpdatePrompts& prompts, const FailurePresenter& messages,
                  QWidget* window, std::function<void()> restart);
    ~UpdateDialogs() override;

    // "在线更新": checks now and does not wait; says so when no update source is configured.
    void checkNow();
    QProgressDialog* progressDialog() const { return m_progress; }

private:
    void checked(const update::UpdateResult& result);
    void downloadFinished(const update::UpdateResult& result);
    void startDownload(const update::UpdateInfo& info);
    void say(const QString& text, bool warning = false);
    // Asks for the login to the server at `address`; the updater takes it. Whether one was given.
    bool askCredentials(const QString& address);

    update::Updater& m_updater;
    UpdatePrompts& m_prompts;
    const FailurePresenter& m_messages;
    QWidget* m_window;
    std::function<void()> m_restart;
    QProgressDialog* m_progress = nullptr;
};

} // namespace kzw
