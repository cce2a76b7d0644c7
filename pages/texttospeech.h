#pragma once

#include "pages/speaker.h"

#include <QList>
#include <QLocale>
#include <QStringList>

class QTextToSpeech;

namespace kzw::pages {

// The engine to use among those installed: speech-dispatcher when the desktop runs it, otherwise the
// offline flite engine, otherwise any other; empty when none is installed.
QString chooseSpeechEngine(const QStringList& installed, bool dispatcherRunning);

// Whether the desktop's speech-dispatcher is listening ($SPEECHD_ADDRESS, or its socket under
// $XDG_RUNTIME_DIR).
bool speechDispatcherRunning();

// The English locale to speak in: US English, then British, then any English; QLocale::c() when
// there is none.
QLocale englishLocale(const QList<QLocale>& available);

// Speaks through Qt TextToSpeech with an English voice. The engine is made when it is first needed.
class TextToSpeechSpeaker final : public Speaker {
    Q_OBJECT
public:
    explicit TextToSpeechSpeaker(QObject* parent = nullptr);
    ~TextToSpeechSpeaker() override;

    bool isAvailable() const override;
    QString unavailableReason() const override;
    void say(const QString& word) override;

private:
    // Makes the engine on the first question: a start that shows no word page pays nothing.
    void ensureStarted() const;
    void start();

    QTextToSpeech* m_speech = nullptr;
    bool m_started = false;
    QString m_reason;
};

} // namespace kzw::pages
