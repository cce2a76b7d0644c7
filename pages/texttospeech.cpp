/*
 * Speaks English words through either Qt TextToSpeech or FliteVoice, and puts off making either
 * one. Until start() has run, isAvailable answers from the environment where that promises a
 * voice, and say makes the engine at the first word. start() leaves its result in m_reason, where
 * an empty text means the speaker can speak. Later engine errors also write m_reason and emit
 * availabilityChanged. The free functions hold the decisions apart from the speaker's state.
 */
#include "pages/texttospeech.h"

#include "pages/flitevoice.h"

#include <QDir>
#include <QFileInfo>
#include <QTextToSpeech>

namespace kzw::pages {

QString chooseSpeechEngine(const QStringList& installed, bool dispatcherRunning) {
    if (dispatcherRunning && installed.contains(QLatin1String("speechd")))
        return QStringLiteral("speechd");
    return QStringLiteral("flite");
}

bool speechDispatcherRunning() {
    // A set address counts as it stands; whether anything listens there is not checked.
    if (!qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() &&
           QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("speech-dispatcher/speechd.sock")));
}

bool soundServerAddressed(const QString& pulseServer, const QString& runtimeDir,
                          const std::function<bool(const QString&)>& exists) {
    // With "unix:/gone {abc}unix:/tmp/s" the first address fails when /gone is missing, and the
    // second loses "{abc}" and then "unix:", so an existing /tmp/s gives true. A blank value
    // yields no addresses and falls through to the usual sockets.
    const QStringList addresses = pulseServer.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString address : addresses) {
        // "{machine id}address" limits an address to one machine; the address counts all the same.
        if (address.startsWith(QLatin1Char('{')))
            address = address.mid(address.indexOf(QLatin1Char('}')) + 1);
        if (address.startsWith(QLatin1String("unix:")))
            address = address.mid(5);
        if (!address.startsWith(QLatin1Char('/')) || exists(address))
            return true; // a network address cannot be judged without connecting: trusted
    }
    // A named server replaces the usual sockets: when none of its addresses exists, they are not
    // tried.
    if (!addresses.isEmpty())
        return false;
    // An empty runtimeDir must be ruled out first, or the path would be looked up relative to the
    // current folder.
    return (!runtimeDir.isEmpty() && exists(QDir(runtimeDir).filePath(QStringLiteral("pulse/native")))) ||
           exists(QStringLiteral("/run/pulse/native")) || exists(QStringLiteral("/var/run/pulse/native"));
}

bool speechStateUsable(QTextToSpeech::State state) {
    return state == QTextToSpeech::Ready || state == QTextToSpeech::Speaking ||
           state == QTextToSpeech::Paused;
}

QString withDetail(const QString& reason, const QString& detail) {
    return detail.trimmed().isEmpty() ? reason : reason + QStringLiteral("：") + detail.trimmed();
}

QLocale englishLocale(const QList<QLocale>& available) {
    // Territory is the outer loop, so preference beats list order: a British locale listed before
    // a US one still gives the US one.
    for (const QLocale::Territory territory : {QLocale::UnitedStates, QLocale::UnitedKingdom}) {
        for (const QLocale& locale : available) {
            if (locale.language() == QLocale::English && locale.territory() == territory)
                return locale;
        }
    }
    for (const QLocale& locale : available) {
        if (locale.language() == QLocale::English)
            return locale;
    }
    // The C locale's language is not English, which is how start() recognises that there is no
    // English voice.
    return QLocale::c();
}

TextToSpeechSpeaker::TextToSpeechSpeaker(QObject* parent)
    : Speaker(parent) {}

TextToSpeechSpeaker::~TextToSpeechSpeaker() = default;

bool TextToSpeechSpeaker::presumablyAvailable() const {
    if (speechDispatcherRunning())
        return true;
    return soundServerAddressed(qEnvironmentVariable("PULSE_SERVER"), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                [](const QString& path) { return QFileInfo::exists(path); });
}

void TextToSpeechSpeaker::ensureStarted() const {
    if (!m_started)
        const_cast<TextToSpeechSpeaker*>(this)->start();
}

void TextToSpeechSpeaker::start() {
    // Set before anything can fail, so a failed start is not repeated and its reason stays in
    // m_reason.
    m_started = true;
    const QString engine = chooseSpeechEngine(QTextToSpeech::availableEngines(), speechDispatcherRunning());
    if (engine == QLatin1String("flite")) {
        m_flite = new FliteVoice(this);
        m_reason = m_flite->problem();
        connect(m_flite, &FliteVoice::failed, this, [this](const QString& detail) {
            m_reason = withDetail(QStringLiteral("朗读失败"), detail);
            emit availabilityChanged();
        });
        return;
    }
    // From here on an early return leaves m_speech set but m_reason filled, and that reason keeps
    // say away from the engine.
    m_speech = new QTextToSpeech(engine, this);
    // The state alone says whether the engine can speak: a ready engine may still carry the reason of
    // a passing hiccup at start-up, with no text, and speaks all the same.
    if (!speechStateUsable(m_speech->state())) {
        m_reason = withDetail(QStringLiteral("语音引擎无法使用，无法朗读"), m_speech->errorString());
        return;
    }
    const QLocale english = englishLocale(m_speech->availableLocales());
    if (english.language() != QLocale::English) {
        m_reason = QStringLiteral("语音引擎没有英语语音，无法朗读");
        return;
    }
    // Must come before the next check, because availableVoices lists the voices of the current
    // locale.
    m_speech->setLocale(english);
    if (m_speech->availableVoices().isEmpty()) {
        m_reason = QStringLiteral("语音引擎没有英语语音，无法朗读");
        return;
    }
    // An engine that fails later (a lost audio device) says so the next time it is asked.
    connect(m_speech, &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString& text) {
                // Even with an empty text the reason is not empty, so isAvailable turns false from
                // here on.
                m_reason = withDetail(QStringLiteral("朗读失败"), text);
                emit availabilityChanged();
            });
}

bool TextToSpeechSpeaker::isAvailable() const {
    if (!m_started && presumablyAvailable())
        return true;
    ensureStarted();
    return m_reason.isEmpty();
}

QString TextToSpeechSpeaker::unavailableReason() const {
    // isAvailable has to run before m_reason is read, since it may start the engine and fill it.
    return isAvailable() ? QString() : m_reason;
}

void TextToSpeechSpeaker::say(const QString& word) {
    if (word.isEmpty() || !isAvailable())
        return;
    // Still not started here means isAvailable answered from the environment alone, so a failure
    // now contradicts that answer and must be signalled. An engine already started by isAvailable
    // needs no signal, as its failure was the answer.
    if (!m_started) {
        start();
        if (!m_reason.isEmpty()) { // what the environment promised, the engine could not keep
            emit availabilityChanged();
            return;
        }
    }
    if (m_flite) {
        m_flite->say(word);
        return;
    }
    // Cuts off a word still being spoken, so the new one is heard at once.
    m_speech->stop();
    m_speech->say(word);
}

} // namespace kzw::pages
