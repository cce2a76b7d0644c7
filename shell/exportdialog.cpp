#include "shell/exportdialog.h"

#include "vocabulary/wordexport.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace kzw {

const QString ExportSaveDialog::OverwriteQuestion = QStringLiteral("Do you want to overwrite old file?");
const QString ExportSaveDialog::TextFilter = QStringLiteral("All files (*.txt)");
const QString ExportSaveDialog::TsvFilter = QStringLiteral("制表符分隔 (*.tsv)");

namespace {

QString suffixOf(const QString& filter) {
    return filter == ExportSaveDialog::TsvFilter ? QStringLiteral("tsv") : QStringLiteral("txt");
}

} // namespace

ExportSaveDialog::ExportSaveDialog(const QString& proposedPath, QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Save file")) {
    setObjectName(QStringLiteral("sd"));
    // The overwrite question and its Cancel behaviour are our own, so Qt's dialog is used.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({TextFilter, TsvFilter});
    const QFileInfo proposed(proposedPath);
    const QString filter = exportFormatFor(proposedPath) == ExportFormat::Tsv ? TsvFilter : TextFilter;
    selectNameFilter(filter);
    setDefaultSuffix(suffixOf(filter));
    setDirectory(proposed.absolutePath());
    selectFile(proposed.fileName());
    // Choosing the other type gives the name its suffix, so the name says what will be written.
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& chosen) {
        const QString suffix = suffixOf(chosen);
        setDefaultSuffix(suffix);
        const QString name = selectedFiles().value(0);
        if (!name.isEmpty() && !QFileInfo(name).isDir())
            selectFile(QFileInfo(name).completeBaseName() + QLatin1Char('.') + suffix);
    });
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
