#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kzw {

// A panel of the navigation bar: a bold caption strip over its contents.
class NavBarPanel final : public QWidget {
    Q_OBJECT
public:
    explicit NavBarPanel(const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    QVBoxLayout* contentLayout() const { return m_content; }

private:
    QLabel* m_caption;
    QVBoxLayout* m_content;
};

} // namespace kzw
