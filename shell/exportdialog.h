#pragma once

#include "vocabulary/wordexport.h"

#include <QFileDialog>
#include <QString>

#include <functional>
#include <optional>

namespace kzw {

// Chooses the file an export goes to and its kind; tests hand in their own.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    // The chosen full path and kind, or nothing when the user cancelled.
    virtual std::optional<ExportTarget> choose(QWidget* parent) = 0;
};

// The kind of file a save-dialog type gives. The type decides; only under the plain text type, the
// default, does a name typed with ".tsv" ask for tab-separated values.
ExportFormat exportFormatFor(const QString& nameFilter, const QString& path);

// The export's save dialog (`sd`): title "Save file", one type per kind of file ("All files" for
// *.txt first, then Anki notes and tab-separated values), proposed name "英语词汇.txt", the chosen
// type's suffix added to a name without one, and its own overwrite question, whose Cancel returns
// to the dialog.
class ExportSaveDialog final : public QFileDialog {
    Q_OBJECT
public:
    static const QString OverwriteQuestion;
    static const QString TextFilter;
    static const QString AnkiFilter;
    static const QString TsvFilter;
    static QString filterOf(ExportFormat format);

    // Proposes `proposedPath` (a folder plus the default name the first time, then the last file)
    // with the type of `format`.
    explicit ExportSaveDialog(const QString& proposedPath, ExportFormat format = ExportFormat::Text,
                              QWidget* parent = nullptr);

    // What the learner chose; valid after the dialog was accepted.
    ExportTarget chosenTarget() const;

    void accept() override;
};

// Runs ExportSaveDialog, starting in the program folder and afterwards at the last chosen file.
class ExportFileChooser final : public SaveFileChooser {
public:
    // `frameStyle` gives the style sheet of the window frames' theme when the dialog opens.
    explicit ExportFileChooser(QString programFolder, std::function<QString()> frameStyle = {});
    std::optional<ExportTarget> choose(QWidget* parent) override;
    QString proposedPath() const;
    ExportFormat proposedFormat() const { return m_lastFormat; }

private:
    QString m_programFolder;
    std::function<QString()> m_frameStyle;
    QString m_lastPath;
    ExportFormat m_lastFormat = ExportFormat::Text;
};

} // namespace kzw
