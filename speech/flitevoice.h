#pragma once

#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QAudioSink;

namespace kzw::speech {

// Speaks English through the flite library and plays the sound with Qt Multimedia.
//
// Qt TextToSpeech's own flite engine (Qt 6.4) streams each piece of speech into the audio stream
// as flite makes it and gives up with "Audio streaming error." as soon as a piece does not fit the
// stream's buffer, which on PulseAudio is at the first word. A word is short, so it is synthesised
// whole here and played from memory, which the audio sink handles to its end.
class FliteVoice final : public QObject {
    Q_OBJECT
public:
    explicit FliteVoice(QObject* parent = nullptr);
    ~FliteVoice() override;

    // Why this voice cannot speak now (a text for the learner), or empty when it can: no English
    // voice, or no sound output on this desktop.
    QString problem() const;
    // Speaks `text`, cutting off what it was still saying. Returns at once.
    void say(const QString& text);

signals:
    // Playing failed after it started (the sound server went away); `detail` says how.
    void failed(const QString& detail);

private:
    void onSinkState();

    QAudioFormat m_format;
    QByteArray m_pcm;
    QBuffer m_buffer;
    // Made again when a word's format differs; declared last, so it stops before what it plays goes.
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace kzw::speech
