#pragma once

#include <QObject>

namespace kzw {

class FailurePresenter;
class SaveFileChooser;
class WordList;
class WordListPanel;

// The word list's commands as the panel asks for them: a letter list, a level filter, the export,
// and the count under the list after each. A failure is shown and the program goes on.
class WordListController final : public QObject {
    Q_OBJECT
public:
    WordListController(WordList& list, WordListPanel& panel, SaveFileChooser& chooser,
                       const FailurePresenter& failures, QObject* parent = nullptr);

    // From now on the panel's requests run here (after the start-up has set the list up).
    void connectPanel();

    // The letter box's text: "全部词汇" or one letter group.
    void LoadWordList(const QString& letter);
    // A level box: one level's colour, or 0 for every word with a level.
    void FilterByLevel(int color);
    // "导出词汇": the list as it is shown, to a file the learner chooses.
    void RzToolbarButton1Click();
    // The count under the word column, from the list as it is now.
    void refreshCount();

private:
    WordList& m_words;
    WordListPanel& m_panel;
    SaveFileChooser& m_chooser;
    const FailurePresenter& m_failures;
};

} // namespace kzw
