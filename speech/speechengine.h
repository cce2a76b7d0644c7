#pragma once

#include <QString>

#include <functional>

namespace kzw::speech {

// A speech engine as the module kzw_speech makes it (see TextToSpeechSpeaker). Lives on the main
// thread.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Why this engine cannot speak (a text for the learner), or empty when it can.
    virtual QString problem() const = 0;
    // Whether a word said now is heard. An engine may still be starting when it is made (its sound
    // server or speech service not yet listening); a word said then would be lost.
    virtual bool isReady() const = 0;
    // `handler` is called once, on the main thread, when a starting engine has become ready.
    virtual void onReady(std::function<void()> handler) = 0;
    // Speaks one word, cutting off what it was still saying. Returns at once.
    virtual void say(const QString& word) = 0;
    // `handler` is told, with a text for the learner, when speaking fails after the engine started
    // (the sound server went away).
    virtual void onFailure(std::function<void(const QString& reason)> handler) = 0;
};

// A reason for the learner, followed by the engine's own text when it gave one.
inline QString withDetail(const QString& reason, const QString& detail) {
    return detail.trimmed().isEmpty() ? reason : reason + QStringLiteral("：") + detail.trimmed();
}

// What the module kzw_speech exports: makes the engine to use, owned by the caller.
// `dispatcherRunning`: whether the desktop's speech-dispatcher is listening.
inline constexpr char makeSpeechEngineSymbol[] = "kzw_make_speech_engine";
using MakeSpeechEngine = SpeechEngine* (*)(bool dispatcherRunning);

} // namespace kzw::speech
