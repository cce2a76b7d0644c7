#include "learning/reviewdialog.h"

#include "pages/webbrowser.h"
#include "pages/webenvironment.h"
#include "pages/wordpage.h"
#include "vocabulary/review.h"
#include "vocabulary/storeerror.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWebEngineSettings>

namespace kzw {

namespace {

QPushButton* commandButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Keys belong to the card: Space must reveal, never press the button that was clicked last.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QString reviewSummaryText(int known, int notKnown, bool stoppedEarly) {
    return QStringLiteral("%1：认识 %2 个，不认识 %3 个。")
        .arg(stoppedEarly ? QStringLiteral("复习已停止") : QStringLiteral("本轮复习结束"))
        .arg(known)
        .arg(notKnown);
}

ReviewDialog::ReviewDialog(ReviewRound& round, pages::WebEnvironment& web, pages::WordPageBuilder pages,
                           std::function<void(const QString&)> showError, QWidget* parent)
    : QDialog(parent)
    , m_round(round)
    , m_web(web)
    , m_pages(std::move(pages))
    , m_showError(std::move(showError)) {
    setObjectName(QStringLiteral("frmreview"));
    setWindowTitle(QStringLiteral("复习"));
    resize(720, 620);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(buildCard());
    m_stack->addWidget(buildSummary());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);
    pages::prepareForWebViews(this);

    const auto key = [this](QKeyCombination key, auto action) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, action);
    };
    key(Qt::Key_Space, [this] { reveal(); });
    // 1 and 2 on the main keys and on the number pad.
    for (const Qt::KeyboardModifiers pad :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        key(pad | Qt::Key_1, [this] { answer(Answer::Known); });
        key(pad | Qt::Key_2, [this] { answer(Answer::NotKnown); });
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

    m_reveal = commandButton(QStringLiteral("显示释义 (空格)"), QStringLiteral("btnreveal"), card);
    connect(m_reveal, &QPushButton::clicked, this, &ReviewDialog::reveal);
    column->addWidget(m_reveal, 0, Qt::AlignHCenter);

    auto* split = new QSplitter(Qt::Vertical, card);
    m_gloss = new QPlainTextEdit(split);
    m_gloss->setObjectName(QStringLiteral("memgloss"));
    m_gloss->setReadOnly(true);
    m_gloss->setFocusPolicy(Qt::NoFocus);
    m_gloss->setAccessibleName(QStringLiteral("释义"));
    // The page is made with the window: adding a web view to a window already shown would make the
    // desktop re-create that window. It loads nothing until the first reveal.
    m_cardPage = new pages::WebBrowser(m_web, nullptr, split);
    m_cardPage->setObjectName(QStringLiteral("wbcard"));
    // The keys belong to the card: the page must not take the focus when it loads.
    m_cardPage->setFocusPolicy(Qt::NoFocus);
    m_cardPage->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    split->addWidget(m_gloss);
    split->addWidget(m_cardPage);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({110, 330});
    column->addWidget(split, 1);

    auto* answers = new QHBoxLayout;
    m_known = commandButton(QStringLiteral("认识 (1)"), QStringLiteral("btnknown"), card);
    m_notKnown = commandButton(QStringLiteral("不认识 (2)"), QStringLiteral("btnunknown"), card);
    auto* stop = commandButton(QStringLiteral("结束 (Esc)"), QStringLiteral("btnstop"), card);
    connect(m_known, &QPushButton::clicked, this, [this] { answer(Answer::Known); });
    connect(m_notKnown, &QPushButton::clicked, this, [this] { answer(Answer::NotKnown); });
    connect(stop, &QPushButton::clicked, this, &ReviewDialog::reject);
    answers->addStretch(1);
    answers->addWidget(m_known);
    answers->addWidget(m_notKnown);
    answers->addStretch(1);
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
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignHCenter);
    return page;
}

void ReviewDialog::showCard() {
    if (m_round.isFinished()) {
        showSummary();
        return;
    }
    try {
        const WordEntry entry = m_round.card();
        m_word->setText(fieldText(entry.word, QStringLiteral("word")));
    } catch (const StoreError& error) {
        m_showError(error.message());
        m_round.stop();
        showSummary();
        return;
    }
    m_progress->setText(QStringLiteral("第 %1 / %2 个").arg(m_round.position() + 1).arg(m_round.size()));
    m_reveal->setEnabled(true);
    m_gloss->clear();
    m_gloss->hide();
    m_cardPage->hide();
    m_known->setEnabled(false);
    m_notKnown->setEnabled(false);
}

void ReviewDialog::reveal() {
    if (m_round.isFinished() || m_round.isRevealed())
        return;
    try {
        const WordText text = wordText(m_round.card());
        m_gloss->setPlainText(pages::WordPageBuilder::glossText(text.gloss));
        m_cardPage->LoadHtml(m_pages.page(text.webDetails));
    } catch (const StoreError& error) {
        // A word without its gloss or page can still be answered from the word alone.
        m_gloss->setPlainText(error.message());
    }
    m_round.reveal();
    m_gloss->show();
    m_cardPage->show();
    m_reveal->setEnabled(false);
    m_known->setEnabled(true);
    m_notKnown->setEnabled(true);
}

void ReviewDialog::answer(Answer answer) {
    if (m_round.isFinished() || !m_round.isRevealed())
        return;
    try {
        const QString historyFailure = m_round.answer(answer);
        if (!historyFailure.isEmpty() && !m_historyFailureShown) {
            m_historyFailureShown = true;
            m_showError(historyFailure);
        }
    } catch (const StoreError& error) {
        m_showError(error.message()); // the card stays, to be answered again or left with Esc
        return;
    }
    showCard();
}

void ReviewDialog::showSummary() {
    const bool early = m_round.position() < m_round.size();
    m_summary->setText(reviewSummaryText(m_round.knownCount(), m_round.notKnownCount(), early));
    m_stack->setCurrentIndex(1);
}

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
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}

} // namespace kzw
