#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>
#include <optional>

namespace kzw {

// Chooses the file an export goes to; tests hand in their own.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<QString> choose(QWidget* parent) = 0;
};

// The export's save dialog (`sd`): title "Save file", the filter "All files" for *.txt and a second
// one for tab-separated notes (*.tsv), proposed name "英语词汇.txt", the chosen filter's suffix
// added to a name without one, and its own overwrite question, whose Cancel returns to the dialog.
class ExportSaveDialog final : public QFileDialog {
    Q_OBJECT
public:
    static const QString OverwriteQuestion;
    static const QString TextFilter;
    static const QString TsvFilter;

    // Proposes `proposedPath`: a folder plus the default name the first time, then the last file.
    explicit ExportSaveDialog(const QString& proposedPath, QWidget* parent = nullptr);

    void accept() override;
};

// Runs ExportSaveDialog, starting in the program folder and afterwards at the last chosen file.
class ExportFileChooser final : public SaveFileChooser {
public:
    // `frameStyle` gives the style sheet of the window frames' theme when the dialog opens.
    explicit ExportFileChooser(QString programFolder, std::function<QString()> frameStyle = {});
    std::optional<QString> choose(QWidget* parent) override;
    QString proposedPath() const;

private:
    QString m_programFolder;
    std::function<QString()> m_frameStyle;
    QString m_lastPath;
};

} // namespace kzw
