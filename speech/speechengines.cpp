#include "speech/speechengines.h"

#include "speech/flitevoice.h"

#include <QThread>

#include <utility>

namespace kzw::speech {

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

// Qt TextToSpeech with one of its engine plug-ins (speech-dispatcher's), on a thread of its own:
// the plug-in lists every voice of the desktop's synthesiser as it starts, which takes seconds with
// espeak-ng's hundreds, and the window must not wait for that. The engine is starting until then:
// a word asked for meanwhile waits for onReady. Every call reaches the engine on its thread; what it
// reports comes back to the main thread. (A QThread, not the program's BackgroundTask: the plug-in
// delivers speech-dispatcher's events through its thread's event loop, for as long as it lives.)
class QtSpeechEngine final : public SpeechEngine {
public:
    explicit QtSpeechEngine(const QString& engine) {
        m_home.moveToThread(&m_thread);
        m_thread.setObjectName(QStringLiteral("kzw speech"));
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_home, [this, engine] { startOnItsThread(engine); }, Qt::QueuedConnection);
    }
    ~QtSpeechEngine() override {
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_speech.reset();
                m_home.moveToThread(m_main.thread()); // it goes where it was made
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString problem() const override { return m_problem; }
    bool isReady() const override { return m_problem.isEmpty() && speechStateUsable(m_state); }
    void onReady(std::function<void()> handler) override { m_ready = std::move(handler); }
    void say(const QString& word) override {
        QMetaObject::invokeMethod(
            &m_home,
            [this, word] {
                m_speech->stop();
                m_speech->say(word);
            },
            Qt::QueuedConnection);
    }
    void onFailure(std::function<void(const QString&)> handler) override { m_failure = std::move(handler); }

private:
    // On the engine's thread: makes it and checks that it can speak English.
    void startOnItsThread(const QString& engine) {
        m_speech = std::make_unique<QTextToSpeech>(engine);
        QString problem;
        // The state alone says whether the engine can speak: a ready engine may still carry the
        // reason of a passing hiccup at start-up, with no text, and speaks all the same.
        if (!speechStateUsable(m_speech->state())) {
            problem = withDetail(QStringLiteral("语音引擎无法使用，无法朗读"), m_speech->errorString());
        } else {
            const QLocale english = englishLocale(m_speech->availableLocales());
            if (english.language() == QLocale::English)
                m_speech->setLocale(english);
            if (english.language() != QLocale::English || m_speech->availableVoices().isEmpty())
                problem = QStringLiteral("语音引擎没有英语语音，无法朗读");
        }
        QObject::connect(m_speech.get(), &QTextToSpeech::stateChanged, &m_home,
                         [this](QTextToSpeech::State state) {
                             QMetaObject::invokeMethod(
                                 &m_main, [this, state] { m_state = state; }, Qt::QueuedConnection);
                         });
        QObject::connect(m_speech.get(), &QTextToSpeech::errorOccurred, &m_home,
                         [this](QTextToSpeech::ErrorReason, const QString& text) {
                             QMetaObject::invokeMethod(
                                 &m_main,
                                 [this, text] { failed(withDetail(QStringLiteral("朗读失败"), text)); },
                                 Qt::QueuedConnection);
                         });
        const QTextToSpeech::State state = m_speech->state();
        QMetaObject::invokeMethod(
            &m_main,
            [this, state, problem] {
                m_state = state;
                if (!problem.isEmpty())
                    failed(problem);
                else if (m_ready && isReady())
                    std::exchange(m_ready, {})();
            },
            Qt::QueuedConnection);
    }
    // On the main thread.
    void failed(const QString& reason) {
        m_problem = reason;
        if (m_failure)
            m_failure(reason);
    }

    QObject m_main; // the main thread's end: what the engine reports runs there
    QThread m_thread;
    QObject m_home;                          // the engine's thread's end: calls to the engine run there
    std::unique_ptr<QTextToSpeech> m_speech; // made, used and destroyed on m_thread
    // The main thread's view of the engine: starting (Error) until it has started.
    QTextToSpeech::State m_state = QTextToSpeech::Error;
    QString m_problem;
    std::function<void()> m_ready;
    std::function<void(const QString&)> m_failure;
};

} // namespace

std::unique_ptr<SpeechEngine> makeSpeechEngine(bool dispatcherRunning) {
    const QString engine = chooseSpeechEngine(QTextToSpeech::availableEngines(), dispatcherRunning);
    if (engine == QLatin1String("flite"))
        return std::make_unique<FliteEngine>();
    return std::make_unique<QtSpeechEngine>(engine);
}

} // namespace kzw::speech
