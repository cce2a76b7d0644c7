#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

namespace kzw {

// The two window-frame themes compiled into the program and the one selection that switches
// between them: it styles the child windows' frames, the main menu's drop-downs and the export's
// save dialog. It starts on the light theme (index 1); nothing is saved between runs. The controls
// keep their own theme, applied once to the whole application.
class FrameThemes final : public QObject {
    Q_OBJECT
public:
    enum Index { Office = 0, Vista = 1 };

    explicit FrameThemes(QObject* parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);
    // 0 becomes 1; anything else becomes 0.
    void toggle();
    // The style sheet of the current theme, for frames made later.
    QString styleSheet() const;
    // Styles a frame now and whenever the theme changes, for as long as it lives.
    void follow(QWidget* frame);

signals:
    void changed(int index);

private:
    int m_index = Vista;
    QString m_sheets[2]; // by index
    QList<QPointer<QWidget>> m_frames;
};

// The controls' theme, for the whole application (never switched).
QString controlsStyleSheet();
void applyControlTheme(QApplication& app);

} // namespace kzw
