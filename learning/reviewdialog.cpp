/*
 * Leads the learner through a review round card by card, by recall with a reveal and four answers,
 * or by dictation with a typed spelling. For each card the order is showCard(), the round's
 * reveal(), then record(), then showCard() again. The round holds the position, the revealed state
 * and the counts, and the dialog reads them from there. A store error while answering leaves the
 * card in place; one while reading the next card ends the round. A stacked widget switches from
 * the card to the summary.
 */
#include "learning/reviewdialog.h"

#include "learning/dictation.h"
#include "learning/reviewround.h"
#include "pages/wordpage.h"
#include "speech/speaker.h"
#include "vocabulary/storeerror.h"
#include "web/webparts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kzw {

namespace {

QPushButton* commandButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Keys belong to the card: Space must reveal, never press the button that was clicked last.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// One row describes both a button and its number key, so a row added to the table below gets both.
struct AnswerButton {
    Answer answer;
    const char16_t* text;
    const char* name;
    Qt::Key key;
};

// In the order of their keys.
const AnswerButton AnswerButtons[] = {
    {Answer::Known, u"认识 (1)", "btnknown", Qt::Key_1},
    {Answer::NotKnown, u"不认识 (2)", "btnunknown", Qt::Key_2},
    {Answer::Hard, u"模糊 (3)", "btnhard", Qt::Key_3},
    {Answer::Easy, u"简单 (4)", "btneasy", Qt::Key_4},
};

} // namespace

QString reviewSummaryText(int known, int notKnown, bool stoppedEarly) {
    return QStringLiteral("%1：认识 %2 个，不认识 %3 个。")
        .arg(stoppedEarly ? QStringLiteral("复习已停止") : QStringLiteral("本轮复习结束"))
        .arg(known)
        .arg(notKnown);
}

// The round and the web parts are kept by reference and must outlive the dialog. The speaker may
// be null, but showError is called without a test and so must be set.
ReviewDialog::ReviewDialog(ReviewRound& round, web::WebParts& web, pages::WordPageBuilder pages, Mode mode,
                           speech::Speaker* speaker, std::function<void(const QString&)> showError,
                           QWidget* parent)
    : QDialog(parent)
    , m_round(round)
    , m_web(web)
    , m_pages(std::move(pages))
    , m_mode(mode)
    , m_speaker(speaker)
    , m_showError(std::move(showError)) {
    setObjectName(QStringLiteral("frmreview"));
    setWindowTitle(mode == Mode::Dictation ? QStringLiteral("默写") : QStringLiteral("复习"));
    resize(720, 640);
    m_stack = new QStackedWidget(this);
    // The order fixes the indexes: the card is 0 and the summary is 1, which showSummary() and
    // reject() rely on.
    m_stack->addWidget(buildCard());
    m_stack->addWidget(buildSummary());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);

    // Esc ends the round wherever the focus is in the window: a click into the card's page gives the
    // focus to the web engine, which keeps the key press from the dialog.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, this, &ReviewDialog::reject);
    // The recall keys, on the main keys and on the number pad. Dictation needs the keys for typing.
    if (mode == Mode::Recall) {
        const auto key = [this](QKeyCombination combination, auto action) {
            auto* shortcut = new QShortcut(QKeySequence(combination), this);
            connect(shortcut, &QShortcut::activated, this, action);
        };
        // The shortcuts are live from the start. reveal() and answer() test the state themselves,
        // so pressing 1 before Space does nothing.
        key(Qt::Key_Space, [this] { reveal(); });
        // Qt marks digits from the number pad with KeypadModifier, so each answer is registered
        // twice, which makes eight shortcuts for four answers.
        for (const Qt::KeyboardModifiers pad :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
            for (const AnswerButton& button : AnswerButtons)
                key(pad | button.key, [this, answer = button.answer] { this->answer(answer); });
        }
    }
    showCard();
}

ReviewDialog::~ReviewDialog() = default;

QWidget* ReviewDialog::buildCard() {
    auto* card = new QWidget(this);
    auto* column = new QVBoxLayout(card);
    m_progress = new QLabel(card);
    m_progress->setObjectName(QStringLiteral("lblprogress"));
    column->addWidget(m_progress);

    m_word = new QLabel(card);
    m_word->setObjectName(QStringLiteral("lblword"));
    m_word->setAlignment(Qt::AlignCenter);
    // A long word wraps where it can and never widens the window.
    m_word->setWordWrap(true);
    m_word->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_word->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont wordFont(QStringLiteral("Arial"));
    wordFont.setPixelSize(36);
    wordFont.setBold(true);
    m_word->setFont(wordFont);
    m_word->setMinimumHeight(80);
    column->addWidget(m_word);

    // The modes build different widgets: the spelling field, verdict and check button belong to
    // dictation, the reveal button to recall. Code that touches them must test the mode first.
    if (m_mode == Mode::Dictation) {
        // submitSpelling() later puts the output of markedSpelling() into this label.
        m_word->setTextFormat(Qt::RichText);
        m_spelling = new QLineEdit(card);
        m_spelling->setObjectName(QStringLiteral("edtspelling"));
        m_spelling->setAccessibleName(QStringLiteral("拼写"));
        m_spelling->setMaxLength(100);
        m_spelling->setPlaceholderText(QStringLiteral("输入这个单词，按回车检查"));
        QFont typed = m_spelling->font();
        typed.setPixelSize(24);
        m_spelling->setFont(typed);
        connect(m_spelling, &QLineEdit::returnPressed, this, &ReviewDialog::submitSpelling);
        column->addWidget(m_spelling);
        m_verdict = new QLabel(card);
        m_verdict->setObjectName(QStringLiteral("lblverdict"));
        m_verdict->setAlignment(Qt::AlignCenter);
        m_verdict->setWordWrap(true);
        column->addWidget(m_verdict);
        m_check = commandButton(QStringLiteral("检查 (回车)"), QStringLiteral("btncheck"), card);
        connect(m_check, &QPushButton::clicked, this, &ReviewDialog::submitSpelling);
        column->addWidget(m_check, 0, Qt::AlignHCenter);
    } else {
        m_reveal = commandButton(QStringLiteral("显示释义 (空格)"), QStringLiteral("btnreveal"), card);
        connect(m_reveal, &QPushButton::clicked, this, &ReviewDialog::reveal);
        column->addWidget(m_reveal, 0, Qt::AlignHCenter);
    }

    auto* split = new QSplitter(Qt::Vertical, card);
    m_gloss = new QPlainTextEdit(split);
    m_gloss->setObjectName(QStringLiteral("memgloss"));
    m_gloss->setReadOnly(true);
    m_gloss->setFocusPolicy(Qt::NoFocus);
    m_gloss->setAccessibleName(QStringLiteral("释义"));
    // The page is made with the window and loads nothing until the first reveal. The keys belong
    // to the card: the page never takes the focus.
    m_cardPage = m_web.makeHtmlView(split);
    // addWidget() moves a widget to the end, so these calls put the gloss above the page in
    // whatever order the two were created.
    split->addWidget(m_gloss);
    // The view can be null. The card then works with the gloss alone, and each later use tests the
    // pointer too.
    if (m_cardPage) {
        m_cardPage->widget()->setObjectName(QStringLiteral("wbcard"));
        split->addWidget(m_cardPage->widget());
    }
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    // The first sizes stand at one to three, the same ratio as the stretch factors, so resizing
    // keeps the proportion.
    split->setSizes({110, 330});
    column->addWidget(split, 1);

    auto* answers = new QHBoxLayout;
    answers->addStretch(1);
    // A widget of its own around the answer buttons lets showCard() and reveal() switch them off
    // and on together. In dictation it stays empty.
    m_answers = new QWidget(card);
    auto* buttons = new QHBoxLayout(m_answers);
    buttons->setContentsMargins(0, 0, 0, 0);
    if (m_mode == Mode::Recall) {
        for (const AnswerButton& button : AnswerButtons) {
            QPushButton* pushButton =
                commandButton(QString::fromUtf16(button.text), QLatin1String(button.name), m_answers);
            connect(pushButton, &QPushButton::clicked, this, [this, answer = button.answer] { this->answer(answer); });
            buttons->addWidget(pushButton);
        }
    }
    answers->addWidget(m_answers);
    answers->addStretch(1);
    m_addToOwnBook = commandButton(QStringLiteral("加入生词本"), QStringLiteral("btnaddtoown"), card);
    m_addToOwnBook->hide();
    connect(m_addToOwnBook, &QPushButton::clicked, this, [this] {
        if (m_round.isFinished() || !m_ownBook.add)
            return;
        try {
            if (m_ownBook.add(m_round.currentRowId()))
                showOwnBookState(m_round.card().word.value.toString());
        } catch (const StoreError& error) {
            m_showError(error.message());
        }
    });
    answers->addWidget(m_addToOwnBook);
    auto* stop = commandButton(QStringLiteral("结束 (Esc)"), QStringLiteral("btnstop"), card);
    connect(stop, &QPushButton::clicked, this, &ReviewDialog::reject);
    answers->addWidget(stop);
    column->addLayout(answers);
    return card;
}

QWidget* ReviewDialog::buildSummary() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    m_summary = new QLabel(page);
    m_summary->setObjectName(QStringLiteral("lblsummary"));
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setWordWrap(true);
    QFont font = m_summary->font();
    font.setPixelSize(20);
    m_summary->setFont(font);
    column->addWidget(m_summary, 1);
    auto* close = commandButton(QStringLiteral("关闭"), QStringLiteral("btnclose"), page);
    // accept() goes past the reject() override, so this button closes with Accepted, while Esc on
    // the summary closes with Rejected.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignHCenter);
    return page;
}

// The constructor has already shown a card by the time this can be called, so the button is
// brought up to date for that card here.
void ReviewDialog::setOwnBook(OwnBook ownBook) {
    m_ownBook = std::move(ownBook);
    if (m_round.isFinished())
        return;
    // A card that cannot be read says so when it is shown.
    if (const std::optional<WordEntry> entry = currentCard([](const QString&) {}))
        showOwnBookState(entry->word.value.toString());
}

// Turns a StoreError into a call to `failed` and an empty result, so that each caller decides what
// becomes of the message: showCard() reports it, reveal() writes it into the gloss and
// setOwnBook() drops it.
std::optional<WordEntry> ReviewDialog::currentCard(const std::function<void(const QString&)>& failed) const {
    try {
        return m_round.card();
    } catch (const StoreError& error) {
        failed(error.message());
        return std::nullopt;
    }
}

// The button appears only when both functions are set. For a word already held it stays visible
// but disabled, and so serves as a sign.
void ReviewDialog::showOwnBookState(const QString& word) {
    if (!m_ownBook.holds || !m_ownBook.add) {
        m_addToOwnBook->hide();
        return;
    }
    const bool held = m_ownBook.holds(word);
    m_addToOwnBook->setText(held ? QStringLiteral("已在生词本") : QStringLiteral("加入生词本"));
    m_addToOwnBook->setEnabled(!held);
    m_addToOwnBook->show();
}

// Brings the window to the round's current card, or to the summary when the round is over. It also
// undoes what the card before left behind, so a new widget that changes during a card needs its
// reset here.
void ReviewDialog::showCard() {
    if (m_round.isFinished()) {
        showSummary();
        return;
    }
    const std::optional<WordEntry> card = currentCard(m_showError);
    if (!card) {
        // A card that can't be read ends the round, so the learner isn't left before an empty
        // card; the summary still counts the answers given so far.
        m_round.stop();
        showSummary();
        return;
    }
    const WordEntry& entry = *card;
    // The position counts from zero, so the first of 20 cards shows as 1 / 20.
    m_progress->setText(QStringLiteral("第 %1 / %2 个").arg(m_round.position() + 1).arg(m_round.size()));
    showOwnBookState(entry.word.value.toString());
    if (m_cardPage)
        m_cardPage->widget()->hide();
    // Stays off until reveal() turns it on, so that no answer can be clicked before the meaning is
    // seen.
    m_answers->setEnabled(false);
    if (m_mode == Mode::Recall) {
        m_word->setText(fieldText(entry.word, QStringLiteral("word")));
        m_reveal->setEnabled(true);
        // The gloss is emptied and hidden because it would give the meaning away before the
        // reveal.
        m_gloss->clear();
        m_gloss->hide();
        return;
    }
    // Dictation: the meaning (and the sound) asks for the word.
    m_spellingShown = false;
    m_word->clear();
    // submitSpelling() sets the plain word as accessible name. Left in place, it would still
    // announce the previous word while the label is empty.
    m_word->setAccessibleName(QString());
    m_verdict->clear();
    m_spelling->clear();
    m_spelling->setReadOnly(false);
    m_spelling->setFocus();
    m_check->setText(QStringLiteral("检查 (回车)"));
    try {
        m_gloss->setPlainText(pages::WordPageBuilder::glossText(wordText(entry).gloss));
    } catch (const StoreError& error) {
        m_gloss->setPlainText(error.message());
    }
    m_gloss->show();
    if (m_speaker && m_speaker->isAvailable())
        m_speaker->say(fieldText(entry.word, QStringLiteral("word")));
}

void ReviewDialog::showPage(const WordEntry& entry) {
    try {
        const WordText text = wordText(entry);
        m_gloss->setPlainText(pages::WordPageBuilder::glossText(text.gloss));
        if (m_cardPage)
            m_cardPage->showHtml(m_pages.page(text.webDetails));
    } catch (const StoreError& error) {
        // A word without its gloss or page can still be answered from the word alone.
        m_gloss->setPlainText(error.message());
    }
    m_gloss->show();
    if (m_cardPage)
        m_cardPage->widget()->show();
}

// Both Space and the button end here, and a second press on the same card is ignored.
void ReviewDialog::reveal() {
    if (m_mode != Mode::Recall || m_round.isFinished() || m_round.isRevealed())
        return;
    const std::optional<WordEntry> card = currentCard([this](const QString& reason) {
        m_gloss->setPlainText(reason);
        m_gloss->show();
    });
    if (card)
        showPage(*card);
    // Done even when the card could not be read: the reason then stands in the gloss, and the word
    // can still be answered.
    m_round.reveal();
    m_reveal->setEnabled(false);
    m_answers->setEnabled(true);
}

// Hands the answer to the round and tells whether it was taken. An exception means it was not, and
// the caller must not move on. A returned text is a lesser failure: the answer still counts, and
// the message is shown once per dialog, so it doesn't come back with each card.
bool ReviewDialog::record(Answer answer) {
    try {
        const QString historyFailure = m_round.answer(answer);
        if (!historyFailure.isEmpty() && !m_historyFailureShown) {
            m_historyFailureShown = true;
            m_showError(historyFailure);
        }
    } catch (const StoreError& error) {
        m_showError(error.message()); // the card stays, to be answered again or left with Esc
        return false;
    }
    // Dereferencing relies on the round having just accepted an answer, so this must stay after
    // the try block.
    emit answered(*m_round.lastAnswer());
    return true;
}

// Needs a revealed card, since the number keys work before the reveal too. When recording fails,
// the card and its buttons stay as they are for another try.
void ReviewDialog::answer(Answer answer) {
    if (m_mode != Mode::Recall || m_round.isFinished() || !m_round.isRevealed())
        return;
    if (record(answer))
        showCard();
}

// Enter has two meanings here: the first press checks and records the spelling, the next one moves
// on. The flag that tells them apart is tested before isFinished(), because after the last word
// the round can be over while its result is still on screen; showCard() then leads to the summary.
void ReviewDialog::submitSpelling() {
    if (m_mode != Mode::Dictation)
        return;
    if (m_spellingShown) {
        showCard();
        return;
    }
    if (m_round.isFinished())
        return;
    // Read before recording, because record() moves the round on, while the marked spelling, the
    // verdict and the page below still belong to this word.
    const std::optional<WordEntry> card = currentCard(m_showError);
    if (!card)
        return;
    const WordEntry& entry = *card;
    const QString word = fieldText(entry.word, QStringLiteral("word"));
    const QString typed = m_spelling->text();
    const SpellingCheck check = checkSpelling(typed, word);
    // The round is revealed before it is answered, the same order as in recall.
    m_round.reveal();
    // After a failure the field is still editable and the flag unset, so Enter tries the same word
    // again.
    if (!record(check.answer()))
        return;
    m_spellingShown = true;
    // Read-only rather than disabled, since a disabled field would lose the focus and with it the
    // Enter that asks for the next word.
    m_spelling->setReadOnly(true);
    m_word->setText(markedSpelling(word, check));
    m_word->setAccessibleName(word);
    m_verdict->setText(check.correct ? QStringLiteral("拼写正确。")
                                     : QStringLiteral("拼写有误：正确拼写是“%1”，你写的是“%2”。")
                                           .arg(word.trimmed(), typed.trimmed()));
    m_check->setText(QStringLiteral("下一个 (回车)"));
    showPage(entry);
}

void ReviewDialog::showSummary() {
    // Leaving at position 7 of 20 counts as stopped early; at 20 of 20 the round ran to its end.
    const bool early = m_round.position() < m_round.size();
    m_summary->setText(reviewSummaryText(m_round.knownCount(), m_round.notKnownCount(), early));
    m_stack->setCurrentIndex(1);
}

// Esc, the stop button and the window's close button come through here. The round is stopped
// first, before the summary reads its counts; a second Esc, now on the summary, closes the window.
void ReviewDialog::reject() {
    m_round.stop();
    // Esc and "结束" show the result first; the window's close button closes at once.
    if (m_stack->currentIndex() == 0 && !m_closing) {
        showSummary();
        return;
    }
    QDialog::reject();
}

void ReviewDialog::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent() calls reject(). Without the flag, reject() would switch to the summary
    // and the window would stay open.
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}

} // namespace kzw
