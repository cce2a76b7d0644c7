#pragma once

#include <QTabBar>

class QMdiArea;
class QMdiSubWindow;

namespace kzw {

// The tab bar of the child windows (`bar1`): one tab per tracked child of an MDI area, labelled with
// its caption, in the order the learner drags them into. A click on a tab brings its child to the
// front, the tab's close button closes it, and a tab goes when its child is destroyed. Tabs are 100
// pixels wide.
class ChildTabBar final : public QTabBar {
    Q_OBJECT
public:
    static constexpr int TabWidth = 100;

    explicit ChildTabBar(QMdiArea* area, QWidget* parent = nullptr);

    // Gives a child window a tab; its caption and its life decide the tab's.
    void track(QMdiSubWindow* window);
    QMdiSubWindow* windowAt(int index) const;
    int indexOf(const QMdiSubWindow* window) const;

protected:
    QSize tabSizeHint(int index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSubWindowActivated(QMdiSubWindow* window);

    QMdiArea* m_area;
    bool m_following = false; // set while the bar follows the area, so it does not echo back
};

} // namespace kzw
