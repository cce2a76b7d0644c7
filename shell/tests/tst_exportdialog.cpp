// The export's save dialog: its settings, the ".txt" suffix, the overwrite question and the folder.
#include "shell/exportdialog.h"
#include "testsupport/modaldialogs.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

// Lets the enum travel in a QVariant, which the test data columns and QFETCH need.
Q_DECLARE_METATYPE(kzw::ExportFormat)

namespace {

// Enters a name and accepts the dialog. The accept is queued, so this returns first and the caller
// can still prepare for a question that accepting brings up. "fileNameEdit" is the name box in
// Qt's own file dialog; a native dialog has no such child.
void typeAndAccept(QWidget* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    edit->setText(name);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

} // namespace

// Tests the chooser and its dialog in a folder of their own. choose() blocks while its dialog is
// open, so the answer is registered with whenModal() before the call and runs inside the dialog's
// event loop. A chooser remembers the last path and type, so each test makes a new one.
class TestExportDialog : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void settings() {
        ExportFileChooser chooser(m_dir->path());
        // Built but never opened, so its settings can be read without a modal loop.
        ExportSaveDialog dialog(chooser.proposedPath());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save file"));
        // Two of the types share ".txt", so the suffix alone cannot tell plain text from Anki; the
        // chosen filter has to.
        QCOMPARE(dialog.nameFilters(),
                 (QStringList{"All files (*.txt)", "Anki 笔记 (*.txt)", "制表符分隔 (*.tsv)"}));
        QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("All files (*.txt)"));
        QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(QDir(dialog.directory()).absolutePath(), QDir(m_dir->path()).absolutePath());
        QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(), QStringLiteral("英语词汇.txt"));
    }

    void suffixIsAddedAndFolderRemembered() {
        ExportFileChooser chooser(m_dir->path());
        // The folder has to exist before a file in it can be chosen.
        QDir(m_dir->path()).mkdir("sub");
        whenModal([&](QWidget* dialog) { typeAndAccept(dialog, QDir(m_dir->path()).filePath("sub/list")); });
        const auto chosen = chooser.choose(nullptr);
        QVERIFY(chosen);
        // "sub/list" has no suffix and gets that of the default type, giving "sub/list.txt".
        QCOMPARE(chosen->path, QDir(m_dir->path()).filePath("sub/list.txt"));
        QCOMPARE(chosen->format, ExportFormat::Text);
        // The next time the dialog proposes the file chosen last.
        QCOMPARE(chooser.proposedPath(), chosen->path);
    }

    // The chosen type decides the kind of file and the suffix of a typed name, and the suffix of a
    // name that has one follows a change of type; the next dialog starts with the type chosen last.
    void typeDecidesKindAndSuffix_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("tsv, bare name") << "制表符分隔 (*.tsv)" << "list" << "list.tsv" << ExportFormat::Tsv;
        QTest::newRow("text, bare name") << "All files (*.txt)" << "list" << "list.txt" << ExportFormat::Text;
        QTest::newRow("anki, bare name") << "Anki 笔记 (*.txt)" << "list" << "list.txt" << ExportFormat::Anki;
        QTest::newRow("tsv, name with its own suffix")
            << "制表符分隔 (*.tsv)" << "list.tsv" << "list.tsv" << ExportFormat::Tsv;
        // A suffix typed after the type was chosen is kept. Under the Anki and tab-separated types
        // the filter decides the format whatever the name says; under the plain text type, the
        // last row, a ".tsv" name makes it Tsv.
        QTest::newRow("anki, named .tsv") << "Anki 笔记 (*.txt)" << "list.tsv" << "list.tsv" << ExportFormat::Anki;
        QTest::newRow("tsv, named .txt") << "制表符分隔 (*.tsv)" << "list.txt" << "list.txt" << ExportFormat::Tsv;
        QTest::newRow("text, named .tsv") << "All files (*.txt)" << "list.tsv" << "list.tsv" << ExportFormat::Tsv;
    }
    void typeDecidesKindAndSuffix() {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(ExportFormat, format);
        ExportFileChooser chooser(m_dir->path());
        whenModal([&](QWidget* dialog) {
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            fileDialog->selectNameFilter(filter);
            // selectNameFilter() does not emit this signal, which otherwise comes from a user's
            // choice, so the test sends it to set off the change of suffix.
            emit fileDialog->filterSelected(filter);
            typeAndAccept(dialog, QDir(m_dir->path()).filePath(typed));
        });
        const auto chosen = chooser.choose(nullptr);
        QVERIFY(chosen);
        QCOMPARE(chosen->path, QDir(m_dir->path()).filePath(expected));
        QCOMPARE(chosen->format, format);
        // The next dialog follows the returned format, not the filter picked: after "list.tsv"
        // under the text filter it starts with the filter of Tsv.
        ExportSaveDialog next(chooser.proposedPath(), chooser.proposedFormat());
        QCOMPARE(next.selectedNameFilter(), ExportSaveDialog::filterOf(format));
    }

    void changingTheTypeChangesTheProposedName() {
        ExportFileChooser chooser(m_dir->path());
        ExportSaveDialog dialog(chooser.proposedPath());
        dialog.selectNameFilter(ExportSaveDialog::TsvFilter);
        emit dialog.filterSelected(ExportSaveDialog::TsvFilter);
        // The proposed name was "英语词汇.txt"; only its suffix has changed.
        QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(), QStringLiteral("英语词汇.tsv"));
    }

    void cancelReturnsNothing() {
        ExportFileChooser chooser(m_dir->path());
        // Queued, so that the handler returns before the dialog closes.
        whenModal([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); });
        QVERIFY(!chooser.choose(nullptr));
    }

    // Cancel on the question returns to the dialog; OK goes on with the existing file.
    void overwriteQuestion() {
        const QString existing = QDir(m_dir->path()).filePath("old.txt");
        QFile file(existing);
        // Opening for writing creates the empty file that brings up the question.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ExportFileChooser chooser(m_dir->path());
        int questions = 0;
        // Kept outside the handlers, because the timer below needs the file dialog after the first
        // question has closed.
        QWidget* fileDialog = nullptr;
        // Each answer waits for its own window by name: the file dialog stays modal underneath.
        whenModal(
            [&](QWidget* dialog) {
                fileDialog = dialog;
                typeAndAccept(dialog, existing);
                // Registered in time, because the accept is still waiting in the queue and the
                // question has not opened yet.
                whenModal(
                    [&](QWidget* question) {
                        ++questions;
                        auto* box = qobject_cast<QMessageBox*>(question);
                        QVERIFY(box);
                        // The question names the file without its suffix: "old" for "old.txt".
                        QCOMPARE(box->text(), QStringLiteral("Do you want to overwrite old file?"));
                        QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
                        box->button(QMessageBox::Cancel)->click();
                        // Still in the dialog: accept again and confirm this time.
                        QTimer::singleShot(50, [&] {
                            QVERIFY(fileDialog->isVisible());
                            typeAndAccept(fileDialog, existing);
                            whenModal(
                                [&](QWidget* again) {
                                    ++questions;
                                    qobject_cast<QMessageBox*>(again)->button(QMessageBox::Ok)->click();
                                },
                                QStringLiteral("overwriteQuestion"));
                        });
                    },
                    QStringLiteral("overwriteQuestion"));
            },
            QStringLiteral("sd"));
        // The whole exchange above runs inside this call, so the locals captured by reference are
        // still alive in every handler.
        const auto chosen = chooser.choose(nullptr);
        // One question was cancelled and one confirmed; a repeated accept must ask again.
        QCOMPARE(questions, 2);
        QVERIFY(chosen);
        QCOMPARE(chosen->path, existing);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
