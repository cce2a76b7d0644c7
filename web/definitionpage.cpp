/*
 * Builds the definition page and carries words into it. showWord turns a word's text into an HTML
 * page for the browser and a gloss for the panel below, and records the word; setBook renews that
 * word's caption and speakWord says it. The constructor lays out the widgets but loads no page:
 * FormShow starts the first navigation. The banner's browser is left unmade until applyBanner
 * first needs it, so m_banner may be null, while the other widgets exist once construction is
 * over.
 */
#include "web/definitionpage.h"

#include "common/drawnicons.h"
#include "common/startuptrace.h"
#include "pages/lookup.h"
#include "pages/wordpage.h"
#include "speech/speaker.h"
#include "vocabulary/wordentry.h"
#include "web/webbrowser.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineSettings>

namespace kzw::web {

namespace {

// Gives a widget a solid background: autoFillBackground makes it paint the palette's Window
// colour, which a plain child widget otherwise leaves undrawn. It returns its argument so that
// creation and colouring fit in one expression.
QWidget* coloured(QWidget* widget, const QString& name, const QColor& colour) {
    widget->setObjectName(name);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

} // namespace

// m_settings is declared before m_pages and so initialised first; the page builder must read the
// member, because the parameter has been moved from by then.
Tfrmfirst::Tfrmfirst(WebEnvironment& web, DefinitionPageSettings settings, NewWindowFactory* newWindows,
                     NewWindowFactory* bannerWindows, speech::Speaker* speaker, QWidget* parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_pages(m_settings.pageTemplate, m_settings.programFolder)
    , m_speaker(speaker) {
    setObjectName(QStringLiteral("frmfirst"));

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("RzPageControl1"));
    pages->tabBar()->hide();
    pages->setDocumentMode(true);
    auto* sheet = coloured(new QWidget, QStringLiteral("TabSheet1"), QColor(191, 217, 244));
    pages->addTab(sheet, QStringLiteral("单词释义"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages);

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    m_pnlweb = new QWidget(sheet);
    m_pnlweb->setObjectName(QStringLiteral("pnlweb"));
    // Holds until applyBanner brings a height other than 0.
    m_pnlweb->setFixedHeight(70);
    auto* bannerLayout = new QVBoxLayout(m_pnlweb);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    // The banner's browser is made when there is a banner to show: most starts have none.
    m_makeBanner = [this, environment = &web, bannerWindows, bannerLayout] {
        // Runs possibly long after the constructor has returned, so it captures pointers and no
        // reference to a parameter. bannerLayout belongs to m_pnlweb and lives as long as the
        // strip does.
        m_banner = new WebBrowser(*environment, bannerWindows, m_pnlweb);
        m_banner->setObjectName(QStringLiteral("EmbeddedWB1"));
        m_banner->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        bannerLayout->addWidget(m_banner);
    };
    m_pnlweb->hide();
    column->addWidget(m_pnlweb);

    m_split = new QSplitter(Qt::Vertical, sheet);
    m_split->setObjectName(QStringLiteral("RzSizePanel1Bar"));
    m_split->setHandleWidth(7);
    // Dragging the handle stops at a pane's minimum size, 40 pixels for the gloss panel, instead
    // of folding the pane away.
    m_split->setChildrenCollapsible(false);
    m_w1 = new WebBrowser(web, newWindows, m_split);
    m_w1->setObjectName(QStringLiteral("w1"));
    m_split->addWidget(m_w1);
    m_split->addWidget(buildGlossPanel());
    // Height gained or lost when the window is resized goes to the browser; the gloss panel keeps
    // what it has while there is room.
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    m_split->setSizes({600, 85});
    column->addWidget(m_split, 1);

    FormCreate();
}

Tfrmfirst::~Tfrmfirst() = default;

QWidget* Tfrmfirst::buildTopBar() {
    auto* bar = coloured(new QWidget, QStringLiteral("Panel5"), QColor(166, 202, 240));
    bar->setFixedHeight(25);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(2);
    m_home = new QToolButton(bar);
    m_home->setObjectName(QStringLiteral("bsSkinButton3"));
    m_home->setIcon(homeIcon());
    m_home->setToolTip(QStringLiteral("主页"));
    m_home->setAccessibleName(QStringLiteral("主页"));
    m_home->setFixedSize(24, 23);
    m_home->setAutoRaise(true);
    connect(m_home, &QToolButton::clicked, this, &Tfrmfirst::bsSkinButton3Click);
    m_txtword = new QLineEdit(bar);
    m_txtword->setObjectName(QStringLiteral("txtword"));
    QFont wordFont(QStringLiteral("Arial"));
    wordFont.setPixelSize(14);
    m_txtword->setFont(wordFont);
    m_txtword->setFixedHeight(23);
    // Enter does exactly what the button does.
    connect(m_txtword, &QLineEdit::returnPressed, this, &Tfrmfirst::bsSkinButton2Click);
    m_speak = new QToolButton(bar);
    m_speak->setObjectName(QStringLiteral("btnspeak"));
    m_speak->setIcon(speakerIcon());
    m_speak->setAccessibleName(QStringLiteral("朗读"));
    m_speak->setFixedSize(24, 23);
    m_speak->setAutoRaise(true);
    connect(m_speak, &QToolButton::clicked, this, &Tfrmfirst::speakWord);
    // By name: the speaker is the program's, while this page may come from the web module, which
    // has a meta-object of the speaker's class of its own.
    if (m_speaker)
        connect(m_speaker, SIGNAL(availabilityChanged()), this, SLOT(updateSpeakerButton()));
    // Sets the first state, since the signal reports only later changes. The call writes to
    // m_speak, so the button must have been made before it.
    updateSpeakerButton();
    m_lookUp = new QPushButton(QStringLiteral("在线查词"), bar);
    m_lookUp->setObjectName(QStringLiteral("bsSkinButton2"));
    m_lookUp->setFixedSize(75, 23);
    connect(m_lookUp, &QPushButton::clicked, this, &Tfrmfirst::bsSkinButton2Click);
    row->addWidget(m_home);
    row->addWidget(m_txtword, 1);
    row->addWidget(m_speak);
    row->addWidget(m_lookUp);
    return bar;
}

QWidget* Tfrmfirst::buildGlossPanel() {
    auto* panel = coloured(new QWidget, QStringLiteral("RzSizePanel1"), QColor(255, 251, 240));
    panel->setMinimumHeight(40);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(3, 3, 3, 3);
    m_groupBox = new QGroupBox(panel);
    m_groupBox->setObjectName(QStringLiteral("RzGroupBox1"));
    QFont captionFont(QStringLiteral("Tahoma"));
    captionFont.setPointSize(8);
    captionFont.setBold(true);
    m_groupBox->setFont(captionFont);
    // The rules select the box by its object name, so they do not reach the widgets inside it, and
    // the name set above must stay the same as the one here.
    m_groupBox->setStyleSheet(
        QStringLiteral("QGroupBox#RzGroupBox1 { background: white; color: #800000; border: 1px solid "
                       "#d8d0c0; margin-top: 8px; } QGroupBox#RzGroupBox1::title { "
                       "subcontrol-origin: margin; left: 6px; padding: 0 3px; }"));
    auto* inside = new QVBoxLayout(m_groupBox);
    inside->setContentsMargins(2, 4, 2, 2);
    m_details = new QPlainTextEdit(m_groupBox);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setReadOnly(true);
    m_details->setFrameShape(QFrame::NoFrame);
    // Without a size of its own the memo would inherit the group box's 8 points.
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPointSize(10);
    m_details->setFont(memoFont);
    m_details->setPlainText(QString()); // one empty line
    inside->addWidget(m_details);
    layout->addWidget(m_groupBox);
    return panel;
}

// Until setBook is called, the program's short name stands in for the book's name in gloss
// captions.
void Tfrmfirst::FormCreate() {
    m_bookName = m_settings.softShortName;
    setWindowTitle(m_settings.softName + QLatin1Char(' ') + m_settings.softVersion);
}

void Tfrmfirst::setBook(const QString& name, bool own) {
    m_bookName = name;
    m_ownBook = own;
    setWindowTitle(
        pages::BuildPageTitle(m_settings.softName, m_settings.softShortName, name, m_settings.softVersion));
    // Before the first word the box has no caption to renew; afterwards the word on show is
    // captioned anew under the new book, its gloss unchanged.
    if (!m_shownWord.isEmpty())
        m_groupBox->setTitle(glossCaption());
}

// Reads m_shownWord, m_bookName and m_ownBook, so callers must set these first. The caption for an
// own book is built from the word alone.
QString Tfrmfirst::glossCaption() const {
    return m_ownBook ? pages::BuildOwnBookGlossCaption(m_shownWord)
                     : pages::BuildGlossCaption(m_shownWord, m_bookName);
}

void Tfrmfirst::FormShow() {
    // Connected before Navigate so that the first completion cannot be missed, and single-shot so
    // that later pages leave no mark in the start-up trace.
    connect(
        m_w1, &WebBrowser::DocumentComplete, this, [] { startupMark("home page loaded"); },
        Qt::SingleShotConnection);
    // Offline, the blank page spares the start a request that would fail.
    m_w1->Navigate(m_settings.online ? m_settings.firstPageUrl : QStringLiteral("about:blank"));
}

void Tfrmfirst::bsSkinButton3Click() {
    m_w1->Navigate(m_settings.firstPageUrl);
}

void Tfrmfirst::bsSkinButton2Click() {
    // The hour-glass covers the request only; the page loads afterwards.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each set needs its restore; the guard gives it on every way out,
    // an exception included.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_w1->Navigate(pages::BuildLookupUrl(m_settings.lookupRoot, m_txtword->text()));
}

void Tfrmfirst::updateSpeakerButton() {
    const bool available = m_speaker && m_speaker->isAvailable();
    // The missing speaker is dealt with first, because the other branch calls through the pointer.
    // The text is used only while the button is disabled.
    const QString why =
        !m_speaker ? QStringLiteral("没有语音引擎，无法朗读") : m_speaker->unavailableReason();
    m_speak->setEnabled(available);
    m_speak->setToolTip(available ? QStringLiteral("朗读 (Ctrl+R)") : why);
    m_speak->setAccessibleDescription(available ? QStringLiteral("Ctrl+R") : why);
}

// The word on show wins over the word box: with apple shown and pear typed, apple is spoken. The
// box counts only until a first word has been shown.
void Tfrmfirst::speakWord() {
    const QString word = (m_shownWord.isEmpty() ? m_txtword->text() : m_shownWord).trimmed();
    // A key can lead here without a click on the button, so the button's state is checked again.
    if (m_speaker && m_speak->isEnabled() && !word.isEmpty())
        m_speaker->say(word);
}

// An empty gloss changes nothing at all: the page, the caption and the recorded word stay as they
// were.
Tfrmfirst::Shown Tfrmfirst::showWord(const WordText& text) {
    if (text.gloss.isEmpty())
        return Shown::Nothing;
    m_w1->LoadHtml(m_pages.page(text.webDetails));
    // Only the browser has changed by now. The caption, the gloss and m_shownWord still belong to
    // the previous word, and speakWord goes on saying that one.
    if (text.wordMissing)
        return Shown::PageOnly;
    // Must come before glossCaption, which reads it.
    m_shownWord = text.word;
    m_groupBox->setTitle(glossCaption());
    if (m_speaker)
        m_speaker->prepare(); // the learner may ask for the word next
    // The memo is cleared to one empty line, then the gloss is added as the next line.
    m_details->setPlainText(QLatin1Char('\n') + pages::WordPageBuilder::glossText(text.gloss));
    return Shown::Word;
}

// Can be called repeatedly: height 0 keeps the present height, and an empty address keeps the page
// already loaded.
void Tfrmfirst::applyBanner(bool visible, int height, const QString& address) {
    m_pnlweb->setVisible(visible);
    if (height != 0)
        m_pnlweb->setFixedHeight(height);
    // An address makes the browser even for a hidden strip, so its page loads before it is shown.
    // This also ensures that m_banner is set before the Navigate below.
    if ((visible || !address.isEmpty()) && !m_banner)
        m_makeBanner();
    if (!address.isEmpty())
        m_banner->Navigate(address);
}

} // namespace kzw::web
