#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace kzw {

namespace pages {
class WebEnvironment;
}
class VocabularySession;

// The learning commands over the word list: review rounds, the progress window and the list menu's
// level command, each level change recorded in the learner's history at the clock's time. Windows it
// opens belong to `window` and are dressed by `dress` (the frame theme). What goes wrong leaves as a
// signal with the text to show; nothing is thrown.
class LearningController final : public QObject {
    Q_OBJECT
public:
    LearningController(VocabularySession& session, pages::WebEnvironment& web, QString progressPath,
                       std::function<QDateTime()> clock, std::function<void(QWidget*)> dress, QWidget* window);

    // Menu "学习" and the list's "复习": a review round over the list as it is shown (a modal
    // window); an empty list says so and starts nothing.
    void ReviewClick(bool shuffled);
    // Menu "学习" > "学习进度": the progress window, read afresh from the history and the word list
    // (one at a time: a second replaces the first).
    void ProgressClick();
    // The list menu's command: the current word's level (null: none), written and recorded.
    void SetCurrentLevel(const QVariant& color);

signals:
    void failed(const QString& text);  // the command did not happen
    void warned(const QString& text);  // it happened, but something around it did not
    void noticed(const QString& text); // nothing to do, and why

private:
    VocabularySession& m_session;
    pages::WebEnvironment& m_web;
    QString m_progressPath;
    std::function<QDateTime()> m_clock;
    std::function<void(QWidget*)> m_dress;
    QWidget* m_window;
    QPointer<QWidget> m_progressWindow;
};

} // namespace kzw
