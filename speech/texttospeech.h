#pragma once

#include "speech/speaker.h"

#include <functional>
#include <memory>

namespace kzw::speech {

class SpeechEngine;

// Whether the desktop's speech-dispatcher is listening ($SPEECHD_ADDRESS, or its socket under
// $XDG_RUNTIME_DIR).
bool speechDispatcherRunning();

// Whether a sound server seems to be there, judged from the environment alone: each address of
// `pulseServer` ($PULSE_SERVER) that is a socket path must exist (`exists` is asked), other kinds of
// address are taken on trust; without addresses, the user's socket under `runtimeDir` or the
// system's. Nothing is connected to.
bool soundServerAddressed(const QString& pulseServer, const QString& runtimeDir,
                          const std::function<bool(const QString& path)>& exists);

// Speaks with an English voice: through Qt TextToSpeech on speech-dispatcher when the desktop runs
// it, through the flite library otherwise. The engine lives in the module kzw_speech (in
// `moduleDirectory`), which is loaded, with the sound libraries, at the first word: until then the
// speaker counts as available when the environment shows a speech-dispatcher or a sound server, so
// a start that speaks nothing keeps none of it in memory. Where neither shows, the engine is made at
// the first question and says why it cannot speak. An engine that turns out unable at the first
// word, or a module that cannot be loaded, says so through availabilityChanged. A word asked for
// while the engine is still starting is kept (the last one asked for) and spoken once it is ready.
class TextToSpeechSpeaker final : public Speaker {
    Q_OBJECT
public:
    // Makes the engine, or returns null with the reason in `error`.
    using EngineMaker = std::function<std::unique_ptr<SpeechEngine>(QString* error)>;

    // `makeEngine`: the engine from the module kzw_speech in `moduleDirectory` when not given.
    explicit TextToSpeechSpeaker(QString moduleDirectory, EngineMaker makeEngine = {},
                                 QObject* parent = nullptr);
    ~TextToSpeechSpeaker() override;

    bool isAvailable() const override;
    QString unavailableReason() const override;
    void say(const QString& word) override;
    // Starts the engine (after the current event) where it is speech-dispatcher's, which takes
    // seconds to start; the in-process engine starts at the first word as before.
    void prepare() override;

private:
    // Whether the environment promises an engine that can speak, without making one.
    bool presumablyAvailable() const;
    void ensureStarted() const;
    void start();

    QString m_moduleDirectory;
    EngineMaker m_makeEngine;
    std::unique_ptr<SpeechEngine> m_engine;
    QString m_waiting; // asked for while the engine was starting
    bool m_started = false;
    QString m_reason;
};

} // namespace kzw::speech
