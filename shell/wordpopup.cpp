#include "shell/wordpopup.h"

#include "dictionary/entrysummary.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace kzw {

namespace {

QLabel* textLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

WordPopup::WordPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_word(textLabel("popupWord", this))
    , m_tags(textLabel("popupTags", this))
    , m_gloss(textLabel("popupGloss", this))
    , m_examples(textLabel("popupExamples", this))
    , m_memory(textLabel("popupMemory", this))
    , m_notFound(textLabel("popupNotFound", this))
    , m_speak(new QToolButton(this))
    , m_ownBook(new QPushButton(this))
    , m_suggestions(new QWidget(this))
    , m_suggestionList(new QVBoxLayout(m_suggestions)) {
    setObjectName(QStringLiteral("WordPopup"));
    setAccessibleName(QStringLiteral("查词"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(380);
    QFont headFont = m_word->font();
    headFont.setPointSizeF(headFont.pointSizeF() * 1.3);
    headFont.setBold(true);
    m_word->setFont(headFont);
    m_tags->setStyleSheet(QStringLiteral("color: palette(mid);"));
    m_memory->setStyleSheet(QStringLiteral("color: palette(mid);"));
    m_examples->setStyleSheet(QStringLiteral("font-style: italic;"));

    m_speak->setObjectName(QStringLiteral("popupSpeak"));
    m_speak->setText(QStringLiteral("朗读"));
    m_speak->setIcon(QIcon::fromTheme(QStringLiteral("audio-volume-high")));
    m_speak->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_ownBook->setObjectName(QStringLiteral("popupOwnBook"));
    connect(m_speak, &QToolButton::clicked, this, &WordPopup::speakRequested);
    connect(m_ownBook, &QPushButton::clicked, this, &WordPopup::addRequested);

    m_suggestions->setObjectName(QStringLiteral("popupSuggestions"));
    m_suggestionList->setContentsMargins(0, 0, 0, 0);

    auto* head = new QHBoxLayout;
    head->addWidget(m_word, 1);
    head->addWidget(m_speak);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_memory, 1);
    buttons->addWidget(m_ownBook);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_tags);
    layout->addWidget(m_gloss);
    layout->addWidget(m_examples);
    layout->addWidget(m_notFound);
    layout->addWidget(m_suggestions);
    layout->addLayout(buttons);
}

void WordPopup::showEntry(const EntrySummary& summary, const QString& memory, bool inOwnBook, bool canSpeak) {
    clearSuggestions();
    m_word->setText(summary.phonetic.isEmpty() ? summary.word
                                               : summary.word + QStringLiteral("  ") + summary.phonetic);
    m_tags->setText(summary.tags.join(QStringLiteral(" · ")));
    m_tags->setVisible(!summary.tags.isEmpty());
    m_gloss->setText(summary.gloss);
    m_examples->setText(summary.examples.isEmpty()
                            ? QString()
                            : QStringLiteral("例句\n") + summary.examples.join(QLatin1Char('\n')));
    m_examples->setVisible(!summary.examples.isEmpty());
    m_memory->setText(memory);
    m_memory->setVisible(true);
    m_speak->setVisible(true);
    m_speak->setEnabled(canSpeak);
    m_ownBook->setVisible(true);
    setInOwnBook(inOwnBook);
    m_gloss->setVisible(true);
    m_notFound->setVisible(false);
    m_suggestions->setVisible(false);
    setAccessibleDescription(summary.word);
}

void WordPopup::showNotFound(const QString& asked, const QStringList& suggestions) {
    clearSuggestions();
    m_word->setText(asked);
    m_notFound->setText(suggestions.isEmpty() ? QStringLiteral("没有找到")
                                              : QStringLiteral("没有找到。您要找的是不是："));
    for (const QString& suggestion : suggestions) {
        auto* button = new QPushButton(suggestion, m_suggestions);
        button->setObjectName(QStringLiteral("popupSuggestion"));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left;"));
        connect(button, &QPushButton::clicked, this,
                [this, suggestion] { emit suggestionChosen(suggestion); });
        m_suggestionList->addWidget(button);
    }
    for (QWidget* part :
         {static_cast<QWidget*>(m_tags), static_cast<QWidget*>(m_gloss), static_cast<QWidget*>(m_examples),
          static_cast<QWidget*>(m_memory), static_cast<QWidget*>(m_speak), static_cast<QWidget*>(m_ownBook)})
        part->setVisible(false);
    m_notFound->setVisible(true);
    m_suggestions->setVisible(!suggestions.isEmpty());
    setAccessibleDescription(asked);
}

void WordPopup::setInOwnBook(bool inOwnBook) {
    m_ownBook->setText(inOwnBook ? QStringLiteral("已在生词本") : QStringLiteral("加入生词本"));
    m_ownBook->setEnabled(!inOwnBook);
}

void WordPopup::clearSuggestions() {
    while (QLayoutItem* item = m_suggestionList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void WordPopup::popUpAt(const QRect& anchor) {
    adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    const QRect room = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    QPoint at(anchor.left(), anchor.bottom() + 6);
    if (at.y() + height() > room.bottom() && anchor.top() - 6 - height() >= room.top())
        at.setY(anchor.top() - 6 - height());
    at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - width())));
    move(at);
    show();
    raise();
}

void WordPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace kzw
