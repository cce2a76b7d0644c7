#pragma once

#include "backup/backupfolder.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace kzw {

// "备份与恢复" (`frmbackup`): the backups by date, newest first, each with why it was made and how
// many answers and own words it holds (`lstbackups`), "立即备份" (`btnbackupnow`) and "恢复"
// (`btnrestore`), which asks before it starts. It shows and asks; the backups controller decides.
class BackupDialog final : public QDialog {
    Q_OBJECT
public:
    explicit BackupDialog(const QString& folder, QWidget* parent = nullptr);

    void setBackups(std::vector<backup::BackupInfo> backups);
    // While a backup or a restore runs: the buttons wait, and `text` says what runs.
    void setBusy(bool busy, const QString& text = {});
    // The line under the list: what the last backup did, or why it failed.
    void setStatus(const QString& text);

    // The line of each backup in the list, for the learner and for tests.
    static QString whenText(const backup::BackupInfo& backup);
    static QString kindText(backup::Kind kind);

signals:
    void backupRequested();
    // The learner chose `backup` and said yes to the question.
    void restoreRequested(const backup::BackupInfo& backup);

private:
    void askToRestore();
    void updateButtons();

    std::vector<backup::BackupInfo> m_backups;
    QTreeWidget* m_list;
    QLabel* m_status;
    QPushButton* m_backupNow;
    QPushButton* m_restore;
    bool m_busy = false;
};

} // namespace kzw
