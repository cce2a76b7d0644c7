#pragma once

#include <QDateTime>
#include <QMainWindow>

#include <functional>
#include <memory>

class QMenu;
class QUrl;

namespace kzw {

namespace net {
class AnnouncementFetch;
class ConnectionLayer;
class TWebConnect;
} // namespace net
namespace speech {
class Speaker;
}
namespace web {
class DefinitionPage;
}
namespace update {
class Updater;
}

class BackupController;
class BookController;
class ChildWindows;
class FailurePresenter;
class FrameThemes;
class LearningController;
class SaveFileChooser;
class TrayIcon;
class UpdateDialogs;
class UpdatePrompts;
class WordLookupController;
class SyncController;
class UserMessages;
class VocabularySession;
class WordListController;
class WordListPanel;
struct ProgramParts;

// The main MDI window (`frmmain`): menu bar, toolbar, the child tab bar, the word-list panel, the MDI
// client area and the status bar. It builds this chrome and connects the parts that decide: the list's
// commands, the learning commands, the child windows, the tray, the updater and the definition page.
// Construction runs the start-up sequence (FormCreate); the first show makes the definition page.
class Tfrmmain final : public QMainWindow {
    Q_OBJECT
public:
    // The window over the program's parts, every one of them made (they outlive the window).
    explicit Tfrmmain(ProgramParts& parts, QWidget* parent = nullptr);
    ~Tfrmmain() override;

    // Shows the word of list row `row` (read once) on the definition page and brings the page to
    // the front.
    void NextDBGrid1CellClick(int row);

    // Commands of the menu "基础设置" and the toolbar.
    void N3Click(); // "界面切换": the window frames switch theme
    void N6Click(); // "在线更新": check for an update now
    void N9Click(); // "关于"
    void N2Click(); // "退出系统": close, every child asked first
    void bsSkinSpeedButton1Click(); // "退出": end at once, nobody asked

    // The request to come forward: un-minimise (a maximised window stays maximised) or show a hidden
    // window, then raise the last active window (a dialog open over the main window, or this one).
    // `token` is the later start's activation token (see bringBack), empty when it had none.
    void WMRestoreApp(const QByteArray& token = {});

signals:
    // The definition page exists now (shortly after the first show).
    void definitionPageReady();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Every child window's close query runs first; then the application ends.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // The open book's name in the list's title and the definition caption; its list shown afresh.
    void showOpenBook();
    void FormCreate();
    void FormShow();

    ProgramParts& m_parts;
    FailurePresenter* m_failures;
    WordLookupController* m_lookup = nullptr;
    SyncController* m_sync = nullptr;
    BackupController* m_backups = nullptr;
    std::unique_ptr<net::TWebConnect> WebConnect1;
    WordListPanel* pnlleft = nullptr;
    ChildWindows* m_children = nullptr;
    WordListController* m_list = nullptr;
    LearningController* m_learning = nullptr;
    BookController* m_books = nullptr;
    UpdateDialogs* m_updateDialogs = nullptr;
    // None until the first frame, and none when the web side cannot be used.
    web::DefinitionPage* frmfirst = nullptr;
};

} // namespace kzw
