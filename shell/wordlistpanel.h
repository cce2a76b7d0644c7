#pragma once

#include <QVariant>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace kzw {

class NavBarPanel;
class WordGrid;
class WordListModel;
class WordQuery;

// The word-list panel on the left of the main window (`pnlleft`): the navigation panel with the
// letter box and the word grid, the command bar (review and export) and the level boxes. It shows the word
// query and keeps the grid's current row and the query's current row together; what the learner asks for
// leaves it as signals for the main window's handlers.
class WordListPanel final : public QWidget {
    Q_OBJECT
public:
    explicit WordListPanel(WordQuery& query, QWidget* parent = nullptr);
    ~WordListPanel() override;

    NavBarPanel* navPanel() const { return AdvNavBarPanel1; }
    QComboBox* letters() const { return letters1; }
    WordGrid* grid() const { return NextDBGrid1; }
    QMenu* levelMenu() const { return bsSkinPopupMenu1; }
    // The pop-up menu's "加入生词本" and "从生词本删除".
    QAction* addToOwnBookCommand() const { return m_addToOwnBook; }
    QAction* removeFromOwnBookCommand() const { return m_removeFromOwnBook; }
    // The grid's current row (-1: none).
    int currentRow() const;
    // No level box checked, as after another book was opened.
    void clearLevelBoxes();

    // Whether the box "乱序" asks for shuffled review rounds, and "默写" for written ones.
    bool shuffleChecked() const;
    bool dictationChecked() const;
    // The button "今日 N": how many words today's round holds.
    void setTodayCount(int count);

    // The count text under the word column.
    void setCountText(int rows);

    // While a written round runs the words must not be read off the list: the grid gives way to a
    // note (`lblwordshidden`) and comes back as it was when the round ends.
    void setWordsHidden(bool hidden);

signals:
    // The letter box's text changed (typed text naming an item in another letter case has already
    // been completed to that item).
    void letterTextChanged(const QString& text);
    // A level box became checked; the value is the level's colour, level::Any for any level or
    // level::Missed for the missed words (错题本).
    void levelBoxChecked(int color);
    // A command of the grid's pop-up menu for the grid's current row (-1: none): a level's colour, or
    // null to take the level off.
    void levelCommand(int row, const QVariant& color);
    // "加入生词本" (true) or "从生词本删除" (false) for the grid's current row.
    void ownBookCommand(int row, bool add);
    void exportRequested();
    // "复习": a review round over the list as it is shown, shuffled when the box "乱序" is checked,
    // written when "默写" is.
    void reviewRequested(bool shuffled, bool dictation);
    // "今日 N": today's round, written when "默写" is checked.
    void todayRequested(bool dictation);
    // A left-button click on a data cell of the grid, with the clicked row of the word list.
    void wordClicked(int row);

private:
    QWidget* buildStudyBar();
    QWidget* buildExportBar();
    QWidget* buildLevelBoxes();
    void buildGrid();
    // Widens the row numbers' column for the largest number the list has shown (it never narrows,
    // so the columns stay put while the learner filters).
    void fitRowNumbers();
    void buildLevelMenu();
    void onLetterTextChanged(const QString& text);

    WordQuery& m_query;
    NavBarPanel* AdvNavBarPanel1 = nullptr;
    QLabel* m_hiddenNote = nullptr;
    QComboBox* letters1 = nullptr;
    WordGrid* NextDBGrid1 = nullptr;
    std::unique_ptr<WordListModel> m_model;
    QToolButton* RzToolbarButton1 = nullptr;
    QToolButton* m_review = nullptr;
    QCheckBox* m_shuffle = nullptr;
    QToolButton* m_today = nullptr;
    QCheckBox* m_dictation = nullptr;
    QButtonGroup* m_levelGroup = nullptr;
    QMenu* bsSkinPopupMenu1 = nullptr;
    QAction* m_addToOwnBook = nullptr;
    QAction* m_removeFromOwnBook = nullptr;
};

} // namespace kzw
