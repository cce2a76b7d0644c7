#pragma once

#include "pages/speaker.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTextToSpeech>

#include <functional>

namespace kzw::pages {

class FliteVoice;

// The engine to use: "speechd" when the desktop runs speech-dispatcher and Qt's plug-in for it is
// installed, otherwise "flite", the program's own FliteVoice (linked in, so always there).
QString chooseSpeechEngine(const QStringList& installed, bool dispatcherRunning);

// Whether the desktop's speech-dispatcher is listening ($SPEECHD_ADDRESS, or its socket under
// $XDG_RUNTIME_DIR).
bool speechDispatcherRunning();

// Whether a sound server seems to be there, judged from the environment alone: each address of
// `pulseServer` ($PULSE_SERVER) that is a socket path must exist (`exists` is asked), other kinds of
// address are taken on trust; without addresses, the user's socket under `runtimeDir` or the
// system's. Nothing is connected to.
bool soundServerAddressed(const QString& pulseServer, const QString& runtimeDir,
                          const std::function<bool(const QString& path)>& exists);

// The English locale to speak in: US English, then British, then any English; QLocale::c() when
// there is none.
QLocale englishLocale(const QList<QLocale>& available);

// Whether an engine in this state can speak. Only the state counts: an engine may report a reason
// from its start-up and still be ready.
bool speechStateUsable(QTextToSpeech::State state);

// A reason for the learner, followed by the engine's own text when it gave one.
QString withDetail(const QString& reason, const QString& detail);

// Speaks with an English voice: through Qt TextToSpeech on speech-dispatcher when the desktop runs
// it, through the flite library (FliteVoice) otherwise. The engine, and the sound libraries with it,
// is made at the first word: until then the speaker counts as available when the environment shows a
// speech-dispatcher or a sound server, so a start that speaks nothing keeps none of it in memory.
// Where neither shows, the engine is made at the first question and says why it cannot speak. An
// engine that turns out unable at the first word says so through availabilityChanged.
class TextToSpeechSpeaker final : public Speaker {
    Q_OBJECT
public:
    explicit TextToSpeechSpeaker(QObject* parent = nullptr);
    ~TextToSpeechSpeaker() override;

    bool isAvailable() const override;
    QString unavailableReason() const override;
    void say(const QString& word) override;

private:
    // Whether the environment promises an engine that can speak, without making one.
    bool presumablyAvailable() const;
    void ensureStarted() const;
    void start();

    QTextToSpeech* m_speech = nullptr;
    FliteVoice* m_flite = nullptr;
    bool m_started = false;
    QString m_reason;
};

} // namespace kzw::pages
