/*
 * Builds a browser child's content and keeps its toolbar, caption, address box, status text and
 * gauge in step with the browser inside it. The constructor makes the widgets, connects them and
 * ends in FormCreate, which sets the starting state. From then on clicks and Enter go through the
 * btn methods to the browser, and the browser's signals come back through the w1 methods. Back and
 * forward availability and the address shown are taken over only while isActiveChild holds. The
 * gauge is drawn only from m_gauge.
 */
#include "web/tfrmweb.h"

#include "common/text.h"
#include "web/browserhost.h"
#include "web/webbrowser.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <exception>

namespace kzw::web {

const QString Tfrmweb::OpeningCaption = QStringLiteral("正在打开网页...");
// The trailing blanks come into the address box with a chosen preset; btnEnterClick cuts them off
// before navigating.
const QStringList Tfrmweb::PresetAddresses = {QStringLiteral("https://cn.bing.com/dict/  "),
                                              QStringLiteral("https://dict.youdao.com/ "),
                                              QStringLiteral("https://www.iciba.com/ ")};

namespace {

// The parent owns the button and also lends its style for the icon. The button shows no text, so
// the label serves as tooltip and as the name read out by accessibility tools.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& label,
                        QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The host is kept as a reference and asked again at each isActiveChild, so it must outlive this
// child's use of it.
Tfrmweb::Tfrmweb(web::WebEnvironment& web, BrowserHost& host, web::NewWindowFactory* newWindows,
                 QWidget* parent)
    : QWidget(parent)
    , m_host(host) {
    setObjectName(QStringLiteral("frmweb"));
    resize(758, 681);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("bsSkinToolBar1"));
    toolBar->setFixedHeight(25);
    toolBar->setIconSize(QSize(16, 16));
    btnback = toolButton(toolBar, "btnback", QStringLiteral("后退"), QStyle::SP_ArrowBack);
    btnforward = toolButton(toolBar, "btnforward", QStringLiteral("前进"), QStyle::SP_ArrowForward);
    btnback->setFixedSize(25, 25);
    btnforward->setFixedSize(25, 25);
    IEAddress1 = new QComboBox(toolBar);
    IEAddress1->setObjectName(QStringLiteral("IEAddress1"));
    IEAddress1->setAccessibleName(QStringLiteral("地址"));
    IEAddress1->setEditable(true);
    // An editable combo box completes typed text from its list by default; without a completer the
    // address stays exactly as typed.
    IEAddress1->setCompleter(nullptr);
    // Enter would otherwise add the typed text to the list, which is to hold the presets only.
    IEAddress1->setInsertPolicy(QComboBox::NoInsert);
    IEAddress1->setMaxVisibleItems(18);
    IEAddress1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    IEAddress1->addItems(PresetAddresses);
    IEAddress1->model()->sort(0);
    // Filling an empty combo box selects its first entry; this and the next line undo that, so the
    // box starts blank with no preset chosen.
    IEAddress1->setCurrentIndex(-1);
    IEAddress1->clearEditText();
    btnEnter = toolButton(toolBar, "btnEnter", QStringLiteral("转到"), QStyle::SP_ArrowRight);
    btnEnter->setFixedWidth(38);
    auto* bevel = new QFrame(toolBar);
    bevel->setObjectName(QStringLiteral("bsSkinBevel1"));
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFixedWidth(13);
    auto* simpleSearch = new QComboBox(toolBar);
    simpleSearch->setObjectName(QStringLiteral("cmbsimplesearch"));
    simpleSearch->setFixedWidth(172);
    auto* search = new QToolButton(toolBar);
    search->setObjectName(QStringLiteral("btnsearch"));
    search->setText(QStringLiteral("必应搜索"));
    search->setFixedWidth(69);
    toolBar->addWidget(btnback);
    toolBar->addWidget(btnforward);
    toolBar->addWidget(IEAddress1);
    toolBar->addWidget(btnEnter);
    // The search controls are part of the form but have no behaviour: they stay hidden.
    toolBar->addWidget(bevel)->setVisible(false);
    // A toolbar governs its widgets through the actions that addWidget returns, so the action is
    // hidden here rather than the widget.
    toolBar->addWidget(simpleSearch)->setVisible(false);
    toolBar->addWidget(search)->setVisible(false);
    column->addWidget(toolBar);

    w1 = new web::WebBrowser(web, newWindows, this);
    w1->setObjectName(QStringLiteral("w1"));
    // The stretch of 1 gives the browser all the height that the fixed toolbar (25) and status bar
    // (21) leave over.
    column->addWidget(w1, 1);
    // Focus goes to the page when the child comes forward; the address box only when clicked.
    setFocusProxy(w1);
    // Without this a navigation could pull the focus out of the address box while someone is
    // typing there.
    w1->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    status->setSizeGripEnabled(false);
    status->setFixedHeight(21);
    st1 = new QLabel(status);
    st1->setObjectName(QStringLiteral("st1"));
    // The text can come from the page, such as a hovered link; a label left to detect the format
    // could render it as markup.
    st1->setTextFormat(Qt::PlainText);
    g1 = new QProgressBar(status);
    g1->setObjectName(QStringLiteral("g1"));
    g1->setAccessibleName(QStringLiteral("下载进度"));
    g1->setTextVisible(false);
    g1->setFixedWidth(198);
    status->addWidget(st1, 1);
    status->addPermanentWidget(g1);
    column->addWidget(status);

    connect(btnback, &QToolButton::clicked, this, &Tfrmweb::btnbackClick);
    connect(btnforward, &QToolButton::clicked, this, &Tfrmweb::btnforwardClick);
    connect(btnEnter, &QToolButton::clicked, this, &Tfrmweb::btnEnterClick);
    // Enter in the address box does what the go button does.
    connect(IEAddress1->lineEdit(), &QLineEdit::returnPressed, this, &Tfrmweb::btnEnterClick);
    connect(w1, &web::WebBrowser::CommandStateChange, this, &Tfrmweb::w1CommandStateChange);
    // The browser reports a percentage only, so the maximum is always 100 here.
    connect(w1, &web::WebBrowser::ProgressChange, this,
            [this](int progress) { w1ProgressChange(progress, 100); });
    connect(w1, &web::WebBrowser::DocumentComplete, this, [this] {
        // A finished load reports -1, which empties the gauge, then the document is complete.
        w1ProgressChange(-1, 100);
        w1DocumentComplete();
    });
    connect(w1, &web::WebBrowser::StatusTextChange, this, &Tfrmweb::w1StatusTextChange);
    // The request comes from inside the browser: close once it has returned.
    connect(w1, &web::WebBrowser::WindowClosing, this, &Tfrmweb::w1CloseQuery, Qt::QueuedConnection);

    // Must stay last: it uses the buttons and the gauge made above.
    FormCreate();
}

Tfrmweb::~Tfrmweb() = default;

// Usually no QMdiSubWindow is the parent yet, in which case the caption reaches only this widget's
// own title. Both history buttons stay off until the browser reports a command as available.
void Tfrmweb::FormCreate() {
    setCaption(OpeningCaption);
    btnback->setEnabled(false);
    btnforward->setEnabled(false);
    m_gauge = GaugeState{};
    applyGauge();
}

// False until the child sits in a QMdiSubWindow. The area's current window is asked for, not its
// active one, so the answer stays true while the whole program is in the background.
bool Tfrmweb::isActiveChild() const {
    const QMdiSubWindow* window = qobject_cast<const QMdiSubWindow*>(parentWidget());
    return window && m_host.childArea()->currentSubWindow() == window;
}

void Tfrmweb::setCaption(const QString& caption) {
    setWindowTitle(caption);
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()))
        window->setWindowTitle(caption);
}

void Tfrmweb::btnbackClick() {
    w1->GoBack();
}

void Tfrmweb::btnforwardClick() {
    w1->GoForward();
}

void Tfrmweb::btnEnterClick() {
    const QString address = trimControls(IEAddress1->currentText());
    if (address.isEmpty())
        return;
    w1->Navigate(address);
}

void Tfrmweb::w1CommandStateChange(int command, bool enable) {
    if (!isActiveChild())
        return;
    if (command == web::WebBrowser::CommandForward)
        btnforward->setEnabled(enable);
    else if (command == web::WebBrowser::CommandBack)
        btnback->setEnabled(enable);
}

void Tfrmweb::w1DocumentComplete() {
    try {
        // The title is read from the document itself, so an empty title gives an empty caption. The
        // answer arrives later, when this child may be gone or going: the token tells.
        const std::weak_ptr<int> alive = m_alive;
        // The application's world keeps the expression apart from the page's own scripts, so
        // objects they have redefined are not seen here.
        w1->page()->runJavaScript(QStringLiteral("document.title"), QWebEngineScript::ApplicationWorld,
                                  [this, alive](const QVariant& title) {
                                      if (alive.expired())
                                          return;
                                      // An empty title is still a string and is used as it is;
                                      // only an answer of another type, such as an invalid one,
                                      // falls back to the address.
                                      setCaption(title.typeId() == QMetaType::QString ? title.toString()
                                                                                      : w1->LocationURL());
                                  });
        // Either the combo box or its line edit may hold the focus, so both are asked; half-typed
        // text must not be overwritten by a load that finishes meanwhile.
        const bool typing = IEAddress1->hasFocus() || IEAddress1->lineEdit()->hasFocus();
        if (isActiveChild() && !typing)
            IEAddress1->setEditText(w1->LocationURL());
    } catch (const std::exception&) {
        // A page that cannot be read leaves the caption and the address as they were.
    }
}

// The new state is worked out from the old one and the report, then stored before drawing, so
// gauge() and the visible bar agree.
void Tfrmweb::w1ProgressChange(int progress, int progressMax) {
    m_gauge = progressed(m_gauge, progress, progressMax);
    applyGauge();
}

void Tfrmweb::applyGauge() {
    // The range comes before the value because QProgressBar ignores a value outside its current
    // range: going from a maximum of 50 to 100, a value of 80 would be lost if set first. A
    // negative maximum counts as 0.
    g1->setRange(0, qMax(0, m_gauge.maximum));
    g1->setValue(m_gauge.value);
    g1->setVisible(m_gauge.visible);
}

void Tfrmweb::w1StatusTextChange(const QString& text) {
    st1->setText(text);
}

// The surrounding sub-window is closed, not just this widget; outside of one, nothing happens.
void Tfrmweb::w1CloseQuery() {
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()))
        window->close();
}

bool Tfrmweb::FormCloseQuery() {
    // A browser child always agrees to close; its host follows with the tab bar.
    return true;
}

} // namespace kzw::web
