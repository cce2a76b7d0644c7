/*
 * Shows the backups as a list and turns the learner's clicks into signals; it makes and restores
 * nothing itself. Its owner fills the list through setBackups() and reports progress through
 * setBusy() and setStatus(). The buttons follow the busy flag and the current row, both checked in
 * updateButtons(). m_backups keeps the order of the rows, so a row number leads back to the backup
 * it shows.
 */
#include "shell/backupdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kzw {

namespace {

// Formats with China's locale whatever the system uses: 3849 becomes 3,849.
QString count(qint64 n) {
    return QLocale(QLocale::Chinese, QLocale::China).toString(n);
}

} // namespace

BackupDialog::BackupDialog(const QString& folder, QWidget* parent)
    : QDialog(parent)
    , m_list(new QTreeWidget(this))
    , m_status(new QLabel(this))
    , m_backupNow(new QPushButton(QStringLiteral("立即备份"), this))
    , m_restore(new QPushButton(QStringLiteral("恢复"), this)) {
    setObjectName(QStringLiteral("frmbackup"));
    setWindowTitle(QStringLiteral("备份与恢复"));
    auto* intro = new QLabel(QStringLiteral("悦词坊每天自动备份一次复习记录、生词本、词书进度和设置，"
                                            "保留最近 30 天每天一份和之前 12 个月每月一份。\n备份保存在 %1")
                                 .arg(folder),
                             this);
    intro->setObjectName(QStringLiteral("lblbackupintro"));
    intro->setWordWrap(true);
    intro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_list->setObjectName(QStringLiteral("lstbackups"));
    m_list->setAccessibleName(QStringLiteral("备份列表"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("备份时间"), QStringLiteral("类型"), QStringLiteral("复习记录"),
                             QStringLiteral("生词本")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_status->setObjectName(QStringLiteral("lblbackupstatus"));
    m_status->setWordWrap(true);
    m_backupNow->setObjectName(QStringLiteral("btnbackupnow"));
    m_restore->setObjectName(QStringLiteral("btnrestore"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role leaves the dialog open after a click, so the status line can still show how
    // the work went.
    buttons->addButton(m_backupNow, QDialogButtonBox::ActionRole);
    buttons->addButton(m_restore, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_list);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    resize(560, 420);

    // The Close button has the reject role, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_backupNow, &QPushButton::clicked, this, &BackupDialog::backupRequested);
    connect(m_restore, &QPushButton::clicked, this, &BackupDialog::askToRestore);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &BackupDialog::updateButtons);
    // The list is still empty and has no current item, so the restore button starts disabled.
    updateButtons();
}

// Month and day have no leading zeros, hours and minutes do: March 5th at 8:07 gives 3月5日 08:07.
QString BackupDialog::whenText(const backup::BackupInfo& backup) {
    return backup.made.toString(QStringLiteral("yyyy年M月d日 HH:mm"));
}

QString BackupDialog::kindText(backup::Kind kind) {
    switch (kind) {
    case backup::Kind::Daily:
        return QStringLiteral("自动");
    case backup::Kind::Manual:
        return QStringLiteral("手动");
    case backup::Kind::BeforeRestore:
        return QStringLiteral("恢复前");
    }
    // Reached for a value outside the three kinds above, which leaves the cell empty.
    return {};
}

void BackupDialog::setBackups(std::vector<backup::BackupInfo> backups) {
    m_backups = std::move(backups);
    m_list->clear();
    for (const backup::BackupInfo& b : m_backups) {
        // The item is appended to m_list, which owns it. Row i must stay m_backups[i], so letting
        // the view sort its rows would make askToRestore() pick the wrong backup.
        auto* item = new QTreeWidgetItem(m_list, {whenText(b), kindText(b.kind),
                                                  count(b.answers) + QStringLiteral(" 条"),
                                                  count(b.ownWords) + QStringLiteral(" 词")});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Each refill makes the first row current and so drops an earlier selection.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    else
        setStatus(QStringLiteral("还没有备份。"));
    updateButtons();
}

// The text is used only when busy is true; ending the busy state leaves the last status line
// standing.
void BackupDialog::setBusy(bool busy, const QString& text) {
    m_busy = busy;
    if (busy)
        setStatus(text);
    updateButtons();
}

void BackupDialog::setStatus(const QString& text) {
    m_status->setText(text);
}

void BackupDialog::updateButtons() {
    m_backupNow->setEnabled(!m_busy);
    m_restore->setEnabled(!m_busy && m_list->currentItem());
}

void BackupDialog::askToRestore() {
    // Without a current item the index is -1, and the range check below ends the call.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= int(m_backups.size()))
        return;
    // A copy is needed because exec() runs an event loop: a backup finishing meanwhile calls
    // setBackups(), which replaces m_backups and would leave a reference dangling.
    const backup::BackupInfo chosen = m_backups[size_t(row)];
    QMessageBox question(QMessageBox::Question, QStringLiteral("恢复备份"),
                         QStringLiteral("恢复到 %1 的备份？").arg(whenText(chosen)),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("msgrestore"));
    question.setInformativeText(
        QStringLiteral("现在的复习记录、生词本和设置会先备份一份，恢复之后也能再恢复回来。"
                       "恢复时悦词坊会重新启动。"));
    question.button(QMessageBox::Yes)->setText(QStringLiteral("恢复"));
    question.button(QMessageBox::No)->setText(QStringLiteral("取消"));
    // With No as the default, pressing Enter straight away does not start a restore. Any answer
    // but Yes ends without a signal.
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() == QMessageBox::Yes)
        emit restoreRequested(chosen);
}

} // namespace kzw
