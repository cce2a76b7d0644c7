#include "shell/exportdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace kzw {

const QString ExportSaveDialog::OverwriteQuestion = QStringLiteral("Do you want to overwrite old file?");

ExportSaveDialog::ExportSaveDialog(const QString& proposedPath, QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Save file")) {
    setObjectName(QStringLiteral("sd"));
    // The overwrite question and its Cancel behaviour are our own, so Qt's dialog is used.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QStringLiteral("All files (*.txt)"));
    setDefaultSuffix(QStringLiteral("txt"));
    const QFileInfo proposed(proposedPath);
    setDirectory(proposed.absolutePath());
    selectFile(proposed.fileName());
}

void ExportSaveDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo chosen(files.constFirst());
        if (chosen.exists() && !chosen.isDir()) {
            QMessageBox question(QMessageBox::Question, windowTitle(), OverwriteQuestion,
                                 QMessageBox::Ok | QMessageBox::Cancel, this);
            question.setObjectName(QStringLiteral("overwriteQuestion"));
            if (question.exec() != QMessageBox::Ok)
                return; // back to the dialog
        }
    }
    QFileDialog::accept();
}

ExportFileChooser::ExportFileChooser(QString programFolder, std::function<QString()> frameStyle)
    : m_programFolder(std::move(programFolder))
    , m_frameStyle(std::move(frameStyle)) {}

QString ExportFileChooser::proposedPath() const {
    return m_lastPath.isEmpty() ? QDir(m_programFolder).filePath(QStringLiteral("英语词汇.txt")) : m_lastPath;
}

std::optional<QString> ExportFileChooser::choose(QWidget* parent) {
    ExportSaveDialog dialog(proposedPath(), parent);
    if (m_frameStyle)
        dialog.setStyleSheet(m_frameStyle());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    m_lastPath = dialog.selectedFiles().constFirst();
    return m_lastPath;
}

} // namespace kzw
