/*
 * Stacks a bold caption label above a vertical layout that starts empty; callers fill that layout
 * through contentLayout() and can replace the caption later.
 */
#include "shell/navbarpanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kzw {

NavBarPanel::NavBarPanel(const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(caption, this))
    , m_content(new QVBoxLayout) {
    m_caption->setObjectName(QStringLiteral("navBarCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    // The stretch of 1 gives spare height to the contents, so the caption strip keeps its own
    // height.
    layout->addLayout(m_content, 1);
}

QString NavBarPanel::caption() const {
    return m_caption->text();
}

void NavBarPanel::setCaption(const QString& caption) {
    m_caption->setText(caption);
}

} // namespace kzw
