/*
 * Lays out one fixed-width window that serves two views, a found entry and a not-found note with
 * suggestions, and works out readable text colours for it. The parts are made in the constructor,
 * apart from the suggestion buttons. Each view first clears what the last one left, then sets its
 * texts, and then calls showOnly, which decides visibility partly from those texts. Placing is a
 * separate step that belongs after the filling, since the height depends on the visible parts.
 */
#include "shell/wordpopup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kzw {

namespace {

// Plain text keeps angle brackets or ampersands in dictionary text from being read as markup.
// Wrapping is needed because the pop-up's width is fixed.
QLabel* textLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void setTextColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// Relative luminance of an sRGB colour: each channel is made linear first, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

QString ownBookText(bool inOwnBook, const QString& word) {
    const QString text = inOwnBook ? QStringLiteral("已在生词本") : QStringLiteral("加入生词本");
    return word.isEmpty() ? text : text + QStringLiteral("：") + word;
}

} // namespace

// The order of the arguments does not matter, as the lighter colour goes on top. Black and white
// give (1 + 0.05) / (0 + 0.05) = 21, two equal colours give 1.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Black on white: at step 50 the mix is a mid grey with a contrast of about 4.0, so it is passed
// over; at 45 the grey is darker, reaches about 4.8 and is returned. Where no mix reaches 4.5, the
// text colour itself comes back, whatever its own contrast.
QColor mutedText(const QColor& text, const QColor& background) {
    // From halfway towards the background back to the text colour, the first that reads well.
    for (int step = 50; step > 0; step -= 5) {
        const double t = step / 100.0;
        const QColor mixed = QColor::fromRgbF(float(text.redF() + (background.redF() - text.redF()) * t),
                                              float(text.greenF() + (background.greenF() - text.greenF()) * t),
                                              float(text.blueF() + (background.blueF() - text.blueF()) * t));
        if (contrastRatio(mixed, background) >= 4.5)
            return mixed;
    }
    return text;
}

// Members are initialised in the header's order, so m_suggestions must stay declared before
// m_suggestionList, which is built as its layout.
WordPopup::WordPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_word(textLabel("popupWord", this))
    , m_relation(textLabel("popupRelation", this))
    , m_tags(textLabel("popupTags", this))
    , m_gloss(textLabel("popupGloss", this))
    , m_examples(textLabel("popupExamples", this))
    , m_memory(textLabel("popupMemory", this))
    , m_notFound(textLabel("popupNotFound", this))
    , m_formRule(new QFrame(this))
    , m_formWord(textLabel("popupFormWord", this))
    , m_formGloss(textLabel("popupFormGloss", this))
    , m_speak(new QToolButton(this))
    , m_ownBook(new QPushButton(this))
    , m_formOwnBook(new QPushButton(this))
    , m_suggestions(new QWidget(this))
    , m_suggestionList(new QVBoxLayout(m_suggestions)) {
    setObjectName(QStringLiteral("WordPopup"));
    setAccessibleName(QStringLiteral("查词"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(380);
    // The pop-up reads like a page: the text colours on the base colour.
    QPalette own = palette();
    own.setColor(QPalette::Window, own.color(QPalette::Base));
    own.setColor(QPalette::WindowText, own.color(QPalette::Text));
    setPalette(own);
    setAutoFillBackground(true);
    const QColor muted = mutedText(own.color(QPalette::WindowText), own.color(QPalette::Window));
    for (QLabel* secondary : {m_relation, m_tags, m_memory})
        setTextColor(secondary, QPalette::WindowText, muted);

    QFont headFont = m_word->font();
    headFont.setPointSizeF(headFont.pointSizeF() * 1.3);
    headFont.setBold(true);
    m_word->setFont(headFont);
    QFont formFont = m_formWord->font();
    formFont.setBold(true);
    m_formWord->setFont(formFont);
    QFont exampleFont = m_examples->font();
    exampleFont.setItalic(true);
    m_examples->setFont(exampleFont);
    m_formRule->setObjectName(QStringLiteral("popupFormRule"));
    m_formRule->setFrameShape(QFrame::HLine);
    m_formRule->setFrameShadow(QFrame::Sunken);

    m_speak->setObjectName(QStringLiteral("popupSpeak"));
    m_speak->setText(QStringLiteral("朗读"));
    m_speak->setIcon(QIcon::fromTheme(QStringLiteral("audio-volume-high")));
    m_speak->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_ownBook->setObjectName(QStringLiteral("popupOwnBook"));
    m_formOwnBook->setObjectName(QStringLiteral("popupFormOwnBook"));
    connect(m_speak, &QToolButton::clicked, this, &WordPopup::speakRequested);
    // The clicked signal carries a checked flag, which a direct connection to addRequested would
    // pass on as `form`. The lambdas send a fixed value instead.
    connect(m_ownBook, &QPushButton::clicked, this, [this] { emit addRequested(false); });
    connect(m_formOwnBook, &QPushButton::clicked, this, [this] { emit addRequested(true); });

    m_suggestions->setObjectName(QStringLiteral("popupSuggestions"));
    m_suggestionList->setContentsMargins(0, 0, 0, 0);

    auto* head = new QHBoxLayout;
    head->addWidget(m_word, 1);
    head->addWidget(m_speak);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_memory, 1);
    buttons->addWidget(m_ownBook);
    auto* formHead = new QHBoxLayout;
    formHead->addWidget(m_formWord, 1);
    formHead->addWidget(m_formOwnBook);
    // Both views share this one column: hidden widgets take no room in a layout, so the parts of
    // the other view need no layout of their own.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_relation);
    layout->addWidget(m_tags);
    layout->addWidget(m_gloss);
    layout->addWidget(m_examples);
    layout->addWidget(m_notFound);
    layout->addWidget(m_suggestions);
    layout->addLayout(buttons);
    layout->addWidget(m_formRule);
    layout->addLayout(formHead);
    layout->addWidget(m_formGloss);
}

void WordPopup::showEntry(const PopupContent& content) {
    clear();
    const EntrySummary& entry = content.entry;
    m_word->setText(entry.phonetic.isEmpty() ? entry.word : entry.word + QStringLiteral("  ") + entry.phonetic);
    m_relation->setText(content.relation);
    m_tags->setText(entry.tags.join(QStringLiteral(" · ")));
    m_gloss->setText(entry.gloss);
    m_examples->setText(entry.examples.isEmpty() ? QString()
                                                 : QStringLiteral("例句\n") + entry.examples.join(QLatin1Char('\n')));
    m_memory->setText(content.memory);
    m_speak->setEnabled(content.canSpeak);
    // With two entries each button names the word it adds.
    m_entryWord = content.form ? entry.word : QString();
    m_formWordText = content.form ? content.form->word : QString();
    // Must come after the two stored words are set, because setInOwnBook builds the caption from
    // them.
    setInOwnBook(content.inOwnBook);
    QList<QWidget*> shown{m_word, m_relation, m_tags, m_gloss, m_examples, m_memory, m_speak, m_ownBook};
    if (content.form) {
        m_formWord->setText(content.form->phonetic.isEmpty()
                                ? content.form->word
                                : content.form->word + QStringLiteral("  ") + content.form->phonetic);
        m_formGloss->setText(content.form->gloss);
        setInOwnBook(content.formInOwnBook, true);
        shown << m_formRule << m_formWord << m_formGloss << m_formOwnBook;
    }
    showOnly(shown);
    setAccessibleDescription(entry.word);
}

void WordPopup::showNotFound(const QString& asked, const QStringList& suggestions) {
    clear();
    m_word->setText(asked);
    m_notFound->setText(suggestions.isEmpty() ? QStringLiteral("没有找到")
                                              : QStringLiteral("没有找到。您要找的是不是："));
    // The desktop's link colour, darkened where it would not read well on the pop-up.
    QColor link = palette().color(QPalette::Link);
    // Each step divides the colour's HSV value by 1.15. The loop ends at the first colour that
    // reaches 4.5, or after twenty steps at the latest.
    for (int i = 0; i < 20 && contrastRatio(link, palette().color(QPalette::Window)) < 4.5; ++i)
        link = link.darker(115);
    for (const QString& suggestion : suggestions) {
        // A link: underlined, in the link colour, with the hand.
        auto* button = new QPushButton(suggestion, m_suggestions);
        button->setObjectName(QStringLiteral("popupSuggestion"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleDescription(QStringLiteral("查这个词"));
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 1px 2px;"
                                             " color: %1; text-decoration: underline; }")
                                  .arg(link.name()));
        setTextColor(button, QPalette::ButtonText, link);
        connect(button, &QPushButton::clicked, this, [this, suggestion] { emit suggestionChosen(suggestion); });
        m_suggestionList->addWidget(button);
    }
    QList<QWidget*> shown{m_word, m_notFound};
    if (!suggestions.isEmpty())
        shown << m_suggestions;
    showOnly(shown);
    setAccessibleDescription(asked);
}

// Also called by the controller after an add, while the pop-up is filled. A word already in the
// book disables its button, so another click cannot add it again.
void WordPopup::setInOwnBook(bool inOwnBook, bool form) {
    QPushButton* button = form ? m_formOwnBook : m_ownBook;
    button->setText(ownBookText(inOwnBook, form ? m_formWordText : m_entryWord));
    button->setEnabled(!inOwnBook);
}

// Removes the old suggestion buttons and the stored words only; labels left over from the last
// view are emptied by showOnly.
void WordPopup::clear() {
    while (QLayoutItem* item = m_suggestionList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_entryWord.clear();
    m_formWordText.clear();
}

void WordPopup::showOnly(const QList<QWidget*>& parts) {
    const QList<QWidget*> all{m_word,     m_relation, m_tags,        m_gloss,    m_examples,
                              m_memory,   m_notFound, m_suggestions, m_speak,    m_ownBook,
                              m_formRule, m_formWord, m_formGloss,   m_formOwnBook};
    for (QWidget* part : all) {
        auto* label = qobject_cast<QLabel*>(part);
        // A listed label without text is hidden too, so callers can list relation, tags or
        // examples without checking them. A new part has to be added to `all` as well, or it would
        // keep its visibility from one view to the next.
        const bool shown = parts.contains(part) && !(label && label->text().isEmpty());
        // A screen reader that does not skip hidden items finds nothing stale in them.
        if (auto* button = qobject_cast<QPushButton*>(part); !shown && button)
            button->setText(QString());
        if (!shown && label)
            label->clear();
        part->setVisible(shown);
    }
}

// The size is settled first, as the placing depends on the height. With a screen bottom of 1039,
// an anchor from 900 to 919 and a height of 200, the place below would start at 925 and run past
// the screen, so the pop-up goes to 900 - 6 - 200 = 694. Where neither side has room it stays
// below.
void WordPopup::popUpAt(const QRect& anchor) {
    adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    // With no screen under the anchor, the room is just the pop-up's own size at the anchor's
    // corner, which leaves the pop-up below the anchor at its left edge.
    const QRect room = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    QPoint at(anchor.left(), anchor.bottom() + 6);
    if (at.y() + height() > room.bottom() && anchor.top() - 6 - height() >= room.top())
        at.setY(anchor.top() - 6 - height());
    // The inner qMax keeps the upper bound from falling below the lower one when the pop-up is
    // wider than the screen; then the left edge wins.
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
