/*
 * Asks where an export goes and turns the answer into a path and a format. The three type strings
 * double as keys: the dialog offers them, suffixOf() and exportFormatFor() compare the selected
 * type with them, and filterOf() leads back from a format to its type. ExportFileChooser builds a
 * new dialog for each run and carries the last accepted path and format over to the next.
 */
#include "shell/exportdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace kzw {

const QString ExportSaveDialog::OverwriteQuestion = QStringLiteral("Do you want to overwrite old file?");
const QString ExportSaveDialog::TextFilter = QStringLiteral("All files (*.txt)");
const QString ExportSaveDialog::AnkiFilter = QStringLiteral("Anki 笔记 (*.txt)");
const QString ExportSaveDialog::TsvFilter = QStringLiteral("制表符分隔 (*.tsv)");

namespace {

QString suffixOf(const QString& filter) {
    return filter == ExportSaveDialog::TsvFilter ? QStringLiteral("tsv") : QStringLiteral("txt");
}

} // namespace

ExportFormat exportFormatFor(const QString& nameFilter, const QString& path) {
    // The order matters: "a.tsv" under the Anki type stays Anki, while under the text type it
    // falls through to the suffix check, where "a.TSV" counts too.
    if (nameFilter == ExportSaveDialog::AnkiFilter)
        return ExportFormat::Anki;
    if (nameFilter == ExportSaveDialog::TsvFilter)
        return ExportFormat::Tsv;
    return QFileInfo(path).suffix().compare(QLatin1String("tsv"), Qt::CaseInsensitive) == 0 ? ExportFormat::Tsv
                                                                                           : ExportFormat::Text;
}

QString ExportSaveDialog::filterOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::Anki:
        return AnkiFilter;
    case ExportFormat::Tsv:
        return TsvFilter;
    case ExportFormat::Text:
        break;
    }
    return TextFilter;
}

ExportSaveDialog::ExportSaveDialog(const QString& proposedPath, ExportFormat format, QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Save file")) {
    setObjectName(QStringLiteral("sd"));
    // The overwrite question and its Cancel behaviour are our own, so Qt's dialog is used.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // With Qt's own confirmation left on, the learner would be asked twice, since accept() asks as
    // well.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({TextFilter, AnkiFilter, TsvFilter});
    const QFileInfo proposed(proposedPath);
    const QString filter = filterOf(format);
    selectNameFilter(filter);
    setDefaultSuffix(suffixOf(filter));
    setDirectory(proposed.absolutePath());
    selectFile(proposed.fileName());
    // Choosing the other type gives the name its suffix, so the name says what will be written.
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& chosen) {
        const QString suffix = suffixOf(chosen);
        setDefaultSuffix(suffix);
        const QString name = selectedFiles().value(0);
        // Only the name is replaced, not the folder: "a.b.txt" becomes "a.b.tsv" under the
        // tab-separated type. With no name typed, selectedFiles() can give the folder itself,
        // which must not be turned into a file name.
        if (!name.isEmpty() && !QFileInfo(name).isDir())
            selectFile(QFileInfo(name).completeBaseName() + QLatin1Char('.') + suffix);
    });
}

ExportTarget ExportSaveDialog::chosenTarget() const {
    const QString path = selectedFiles().value(0);
    return {path, exportFormatFor(selectedNameFilter(), path)};
}

void ExportSaveDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo chosen(files.constFirst());
        // A folder is let through unasked, because QFileDialog::accept() enters it instead of
        // finishing.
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

std::optional<ExportTarget> ExportFileChooser::choose(QWidget* parent) {
    ExportSaveDialog dialog(proposedPath(), m_lastFormat, parent);
    if (m_frameStyle)
        dialog.setStyleSheet(m_frameStyle());
    // Cancelling leaves the remembered path and format as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const ExportTarget target = dialog.chosenTarget();
    m_lastPath = target.path;
    // The format kept is the resolved one: "a.tsv" saved under the text type opens the next dialog
    // on the tab-separated type.
    m_lastFormat = target.format;
    return target;
}

} // namespace kzw
