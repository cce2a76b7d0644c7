#include "pages/texttospeech.h"

#include <QDir>
#include <QFileInfo>
#include <QTextToSpeech>

namespace kzw::pages {

QString chooseSpeechEngine(const QStringList& installed, bool dispatcherRunning) {
    if (dispatcherRunning && installed.contains(QLatin1String("speechd")))
        return QStringLiteral("speechd");
    if (installed.contains(QLatin1String("flite")))
        return QStringLiteral("flite");
    for (const QString& engine : installed) {
        if (engine != QLatin1String("speechd"))
            return engine;
    }
    return {};
}

bool speechDispatcherRunning() {
    if (!qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() &&
           QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("speech-dispatcher/speechd.sock")));
}

QLocale englishLocale(const QList<QLocale>& available) {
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
    return QLocale::c();
}

TextToSpeechSpeaker::TextToSpeechSpeaker(QObject* parent)
    : Speaker(parent) {}

TextToSpeechSpeaker::~TextToSpeechSpeaker() = default;

void TextToSpeechSpeaker::ensureStarted() const {
    if (!m_started)
        const_cast<TextToSpeechSpeaker*>(this)->start();
}

void TextToSpeechSpeaker::start() {
    m_started = true;
    const QString engine = chooseSpeechEngine(QTextToSpeech::availableEngines(), speechDispatcherRunning());
    if (engine.isEmpty()) {
        m_reason = QStringLiteral("没有安装语音引擎，无法朗读");
        return;
    }
    m_speech = new QTextToSpeech(engine, this);
    // An engine may come up "ready" yet already know it cannot play (no audio device).
    if (m_speech->state() == QTextToSpeech::Error ||
        m_speech->errorReason() != QTextToSpeech::ErrorReason::NoError) {
        m_reason = QStringLiteral("语音引擎无法使用，无法朗读：%1").arg(m_speech->errorString());
        return;
    }
    const QLocale english = englishLocale(m_speech->availableLocales());
    if (english.language() != QLocale::English) {
        m_reason = QStringLiteral("语音引擎没有英语语音，无法朗读");
        return;
    }
    m_speech->setLocale(english);
    if (m_speech->availableVoices().isEmpty()) {
        m_reason = QStringLiteral("语音引擎没有英语语音，无法朗读");
        return;
    }
    // An engine that fails later (a lost audio device) says so the next time it is asked.
    connect(m_speech, &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString& text) {
                m_reason = QStringLiteral("朗读失败：%1").arg(text);
                emit availabilityChanged();
            });
}

bool TextToSpeechSpeaker::isAvailable() const {
    ensureStarted();
    return m_reason.isEmpty();
}

QString TextToSpeechSpeaker::unavailableReason() const {
    ensureStarted();
    return m_reason;
}

void TextToSpeechSpeaker::say(const QString& word) {
    if (!isAvailable() || word.isEmpty())
        return;
    m_speech->stop();
    m_speech->say(word);
}

} // namespace kzw::pages
