/*
 * Links the word list panel and the book menu to the shelf, the open list and the learner's own
 * book, and imports words from a file. An import starts in importWords(), reads the file and looks
 * its words up in a background task, and ends in imported(), which alone adds the words found. The
 * task and the progress dialog share only two atomic counters. bookChanged() follows a switch of
 * book, while listChanged() is emitted only when the own book is the open one and its content
 * changed.
 */
#include "shell/bookcontroller.h"

#include "dictionary/dictionary.h"
#include "shell/failurepresenter.h"
#include "shell/wordlistpanel.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/bookshelf.h"
#include "vocabulary/ownbook.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordimport.h"

#include <QActionGroup>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace kzw {

namespace {

// More names than this are cut short in a message box.
constexpr int NamesShown = 30;

} // namespace

// All four values go into one arg() call, so a "%2" inside a book name is not taken for a
// placeholder. The English locale groups digits: 5500 shows as "5,500".
QString bookMenuText(const QString& name, int words, int answered, int onLevel) {
    const QLocale numbers(QLocale::English);
    return QStringLiteral("%1　%2 词 · 已学 %3 · 重点 %4")
        .arg(name, numbers.toString(words), numbers.toString(answered), numbers.toString(onLevel));
}

QString importReport(int added, int alreadyThere, const QStringList& notFound) {
    const QLocale numbers(QLocale::English);
    QString text = QStringLiteral("已加入生词本 %1 个单词。").arg(numbers.toString(added));
    if (alreadyThere > 0)
        text += QStringLiteral("另有 %1 个已在生词本中。").arg(numbers.toString(alreadyThere));
    if (!notFound.isEmpty()) {
        // With 45 missing words the text names 30, adds the ellipsis and still states 45; with
        // exactly 30 there is no ellipsis.
        QStringList shown = notFound.mid(0, NamesShown);
        if (notFound.size() > NamesShown)
            shown << QStringLiteral("……");
        // The names go in last, so a percent sign in one of them is not replaced by a later arg().
        text += QStringLiteral("\n\n词典中没有这 %1 个单词，没有加入：\n%2")
                    .arg(numbers.toString(notFound.size()))
                    .arg(shown.join(QStringLiteral("、")));
    }
    return text;
}

BookController::BookController(BookShelf& shelf, OwnBook& ownBook, WordList& list,
                               const Dictionary& dictionary, const FailurePresenter& failures,
                               std::function<QString()> chooseFile, QObject* parent)
    : QObject(parent)
    , m_shelf(shelf)
    , m_ownBook(ownBook)
    , m_list(list)
    , m_dictionary(dictionary)
    , m_failures(failures)
    , m_chooseFile(std::move(chooseFile)) {}

void BookController::connectPanel(WordListPanel& panel) {
    // The outer run() also covers rowIdAt(), which comes before the run() inside the two methods.
    connect(&panel, &WordListPanel::ownBookCommand, this, [this](int row, bool add) {
        m_failures.run([&] {
            const qint64 rowId = m_list.rowIdAt(row);
            add ? addToOwnBook(rowId) : removeFromOwnBook(rowId);
        });
    });
    // The two commands are set each time the menu opens, from the row current at that moment.
    // Without a row both are disabled; when the store cannot be read, `held` stays false and only
    // adding is offered.
    connect(panel.levelMenu(), &QMenu::aboutToShow, this, [this, &panel] {
        const int row = panel.currentRow();
        bool held = false;
        try {
            held = row >= 0 && ownBookHolds(m_list.rowIdAt(row));
        } catch (const StoreError&) {
        }
        panel.addToOwnBookCommand()->setEnabled(row >= 0 && !held);
        panel.removeFromOwnBookCommand()->setEnabled(held);
    });
}

void BookController::fillMenu(QMenu& menu) {
    menu.clear();
    // A screen reader's press only triggers the item: the menu closes as it does on a click.
    connect(&menu, &QMenu::triggered, &menu, &QMenu::close, Qt::UniqueConnection);
    // An action group is exclusive by default, so checking one book unchecks the others.
    auto* group = new QActionGroup(&menu);
    std::vector<BookSummary> summaries;
    m_failures.run([&] { summaries = m_shelf.summaries(); });
    for (const BookSummary& summary : summaries) {
        const QString& name = summary.book.shortName;
        QAction* item = menu.addAction(summary.available
                                           ? bookMenuText(name, summary.words, summary.answered, summary.onLevel)
                                           : name + QStringLiteral("（未安装）"));
        item->setObjectName(QStringLiteral("actbook_") + summary.book.id);
        item->setCheckable(true);
        item->setChecked(summary.book == m_shelf.book());
        item->setEnabled(summary.available);
        group->addAction(item);
        // The id is captured by value because `summaries` is gone by the time the item is
        // triggered.
        connect(item, &QAction::triggered, this, [this, id = summary.book.id] { chooseBook(id); });
    }
    menu.addSeparator();
    QAction* import = menu.addAction(QStringLiteral("导入生词…"));
    import->setObjectName(QStringLiteral("actimportwords"));
    connect(import, &QAction::triggered, this, &BookController::importWords);
}

void BookController::chooseBook(const QString& id) {
    const Book* book = bookById(id);
    if (!book || *book == m_shelf.book())
        return;
    // The signal comes after the switch inside the same run(), so a switch that throws announces
    // no new book.
    m_failures.run([&] {
        switchBook(m_shelf, m_list, *book);
        emit bookChanged();
    });
}

void BookController::importWords() {
    // One dialog and one pair of counters serve the import, so a second one cannot start beside
    // it.
    if (m_importing.isRunning())
        return;
    const QString path = m_chooseFile ? m_chooseFile() : QString();
    if (path.isEmpty())
        return;
    // Each import gets fresh counters. The task and the timer hold shares of them, so they stay
    // valid for whichever finishes last.
    m_importDone = std::make_shared<std::atomic<qsizetype>>(0);
    m_importTotal = std::make_shared<std::atomic<qsizetype>>(0);
    auto* window = qobject_cast<QWidget*>(parent());
    // The range 0 to 0 shows a busy bar until the number of words is known.
    m_importProgress = new QProgressDialog(QStringLiteral("正在读取 %1 …").arg(path), QStringLiteral("取消"), 0, 0, window);
    m_importProgress->setObjectName(QStringLiteral("dlgimportprogress"));
    m_importProgress->setWindowTitle(QStringLiteral("导入生词"));
    m_importProgress->setWindowModality(Qt::WindowModal);
    // Reaching the maximum must not close or reset the dialog, since the result is still to be
    // handled; closeImportProgress() ends it.
    m_importProgress->setAutoClose(false);
    m_importProgress->setAutoReset(false);
    m_importProgress->setMinimumDuration(300); // a small file is done before it would show
    connect(m_importProgress, &QProgressDialog::canceled, this, [this] { m_importing.requestStop(); });
    // The task must not touch widgets, so this timer polls the counters instead. It is a child of
    // the dialog and stops with it, which keeps the plain `progress` pointer valid.
    auto* ticks = new QTimer(m_importProgress);
    connect(ticks, &QTimer::timeout, m_importProgress,
            [progress = m_importProgress.data(), done = m_importDone, total = m_importTotal] {
                if (*total == 0)
                    return;
                const QLocale numbers(QLocale::English);
                // The counters are wider than the dialog's int range, so larger values are capped.
                progress->setMaximum(int(std::min<qsizetype>(*total, INT_MAX)));
                progress->setValue(int(std::min<qsizetype>(*done, INT_MAX)));
                progress->setLabelText(QStringLiteral("正在查找单词：%1 / %2")
                                           .arg(numbers.toString(qint64(*done)), numbers.toString(qint64(*total))));
            });
    ticks->start(100);

    // The task captures copies and shared counters, not `this`; the dictionary's path is read
    // here, before the thread starts.
    m_importing.start(
        [path, dictionaryPath = m_dictionary.path(), done = m_importDone,
         total = m_importTotal](const std::atomic<bool>& stop) {
            Imported result;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                result.refusal = QStringLiteral("无法读取：%1").arg(file.errorString());
                return result;
            }
            const QByteArray bytes = file.readAll();
            if (const QString why = whyNotText(bytes); !why.isEmpty()) {
                result.refusal = why;
                return result;
            }
            const QStringList words = importedWords(bytes);
            // Kept apart from the look-up's result so that imported() can tell a file without
            // words from one whose words are all unknown.
            result.words = words.size();
            *total = words.size();
            // The window's dictionary stays the GUI thread's: this thread reads through its own.
            const Dictionary dictionary(dictionaryPath);
            result.lookup = lookUpAll(dictionary, words, done.get(), &stop);
            // Read after the look-up, so a look-up cut short by the flag is marked as stopped and
            // its partial result is dropped.
            result.stopped = stop;
            return result;
        },
        this, [this, path](const Imported& result) { imported(path, result); },
        [this, path](const QString& reason) {
            closeImportProgress();
            m_failures.error(QStringLiteral("无法导入 %1：%2").arg(path, reason));
        });
}

void BookController::closeImportProgress() {
    if (!m_importProgress)
        return;
    // The timer's setValue() can process events while the dialog is modal, so this may run inside
    // that call; deleting the dialog at once would pull it from under its own method. Clearing the
    // pointer makes a second call harmless.
    m_importProgress->hide();
    m_importProgress->deleteLater();
    m_importProgress = nullptr;
}

void BookController::imported(const QString& path, const Imported& result) {
    // Must be read before the dialog is closed, which clears the pointer. Asking the dialog as
    // well catches a cancel that came after the task had finished.
    const bool cancelled = result.stopped || (m_importProgress && m_importProgress->wasCanceled());
    closeImportProgress();
    if (cancelled)
        return; // nothing was added
    if (!result.refusal.isEmpty()) {
        m_failures.warning(QStringLiteral("%1 没有导入，一个单词也没有加入生词本：%2。").arg(path, result.refusal));
        return;
    }
    if (result.words == 0) {
        m_failures.warning(QStringLiteral("%1 中没有找到单词。").arg(path));
        return;
    }
    m_failures.run([&] {
        const ImportLookup& lookup = result.lookup;
        // add() returns how many words were new: with 12 found and 9 added, the report says 3 were
        // there already.
        const int added = lookup.found.empty() ? 0 : m_ownBook.add(lookup.found);
        if (m_shelf.book().own && added > 0)
            emit listChanged();
        m_failures.notice(importReport(added, int(lookup.found.size()) - added, lookup.notFound));
    });
}

void BookController::addToOwnBook(qint64 rowId) {
    m_failures.run([&] {
        // The order of the operands matters: add() must run whichever book is open, and only the
        // signal depends on the own book being shown.
        if (m_ownBook.add(rowId) && m_shelf.book().own)
            emit listChanged();
    });
}

void BookController::removeFromOwnBook(qint64 rowId) {
    m_failures.run([&] {
        // Removal goes by the word's text, taken from the open list's entry, whereas adding goes
        // by row id.
        if (m_ownBook.remove(m_list.entry(rowId).word.value.toString()) && m_shelf.book().own)
            emit listChanged();
    });
}

bool BookController::ownBookHolds(qint64 rowId) const {
    try {
        return m_ownBook.holds(m_list.entry(rowId).word.value.toString());
    } catch (const StoreError&) {
        // A failed read counts as not held and shows no message, since this only answers a
        // question.
        return false;
    }
}

} // namespace kzw
