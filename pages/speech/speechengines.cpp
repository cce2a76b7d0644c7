#include "pages/speech/speechengines.h"

#include "pages/speech/flitevoice.h"

#include <utility>

namespace kzw::pages {

QString chooseSpeechEngine(const QStringList& installed, bool dispatcherRunning) {
    if (dispatcherRunning && installed.contains(QLatin1String("speechd")))
        return QStringLiteral("speechd");
    return QStringLiteral("flite");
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

bool speechStateUsable(QTextToSpeech::State state) {
    return state == QTextToSpeech::Ready || state == QTextToSpeech::Speaking ||
           state == QTextToSpeech::Paused;
}

namespace {

class FliteEngine final : public SpeechEngine {
public:
    QString problem() const override { return m_voice.problem(); }
    // Synthesised in the process and played from memory: ready as soon as it is made.
    bool isReady() const override { return true; }
    void onReady(std::function<void()>) override {}
    void say(const QString& word) override { m_voice.say(word); }
    void onFailure(std::function<void(const QString&)> handler) override {
        QObject::connect(&m_voice, &FliteVoice::failed,
                         [handler = std::move(handler)](const QString& detail) {
                             handler(withDetail(QStringLiteral("朗读失败"), detail));
                         });
    }

private:
    FliteVoice m_voice;
};

// Qt TextToSpeech with one of its engine plug-ins (speech-dispatcher's).
class QtSpeechEngine final : public SpeechEngine {
public:
    explicit QtSpeechEngine(const QString& engine)
        : m_speech(engine) {
        // The state alone says whether the engine can speak: a ready engine may still carry the
        // reason of a passing hiccup at start-up, with no text, and speaks all the same.
        if (!speechStateUsable(m_speech.state())) {
            m_problem = withDetail(QStringLiteral("语音引擎无法使用，无法朗读"), m_speech.errorString());
            return;
        }
        const QLocale english = englishLocale(m_speech.availableLocales());
        if (english.language() == QLocale::English)
            m_speech.setLocale(english);
        if (english.language() != QLocale::English || m_speech.availableVoices().isEmpty())
            m_problem = QStringLiteral("语音引擎没有英语语音，无法朗读");
    }

    QString problem() const override { return m_problem; }
    bool isReady() const override { return m_problem.isEmpty() && speechStateUsable(m_speech.state()); }
    void onReady(std::function<void()> handler) override {
        m_ready = std::move(handler);
        QObject::connect(&m_speech, &QTextToSpeech::stateChanged, [this](QTextToSpeech::State) {
            if (m_ready && isReady())
                std::exchange(m_ready, {})();
        });
    }
    void say(const QString& word) override {
        m_speech.stop();
        m_speech.say(word);
    }
    void onFailure(std::function<void(const QString&)> handler) override {
        QObject::connect(&m_speech, &QTextToSpeech::errorOccurred,
                         [handler = std::move(handler)](QTextToSpeech::ErrorReason, const QString& text) {
                             handler(withDetail(QStringLiteral("朗读失败"), text));
                         });
    }

private:
    QTextToSpeech m_speech;
    QString m_problem;
    std::function<void()> m_ready;
};

} // namespace

std::unique_ptr<SpeechEngine> makeSpeechEngine(bool dispatcherRunning) {
    const QString engine = chooseSpeechEngine(QTextToSpeech::availableEngines(), dispatcherRunning);
    if (engine == QLatin1String("flite"))
        return std::make_unique<FliteEngine>();
    return std::make_unique<QtSpeechEngine>(engine);
}

} // namespace kzw::pages
