/*
 * Synthesises a text into memory in one go and plays it through an audio sink. Each call of say
 * stops the sink, replaces the samples and starts it again; the sink reads them through m_buffer,
 * so they have to stay alive and unchanged while it plays. Failures during playing come back
 * through onSinkState.
 */
#include "speech/flitevoice.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <mutex>

extern "C" {
#include <flite/flite.h>
cst_voice* register_cmu_us_slt(const char* voxdir);
}

namespace kzw::speech {

namespace {

// flite keeps its voices and lexicon in globals: one voice for the whole process, made once.
cst_voice* englishVoice() {
    static cst_voice* voice = nullptr;
    static std::once_flag once;
    // Guards the set-up against a second run, even from another thread. If registering fails the
    // voice stays null, which problem reports and say passes over.
    std::call_once(once, [] {
        flite_init();
        voice = register_cmu_us_slt(nullptr);
    });
    return voice;
}

QString describe(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("无法打开声音设备");
    case QAudio::IOError:
        return QStringLiteral("向声音设备写入时出错");
    case QAudio::FatalError:
        return QStringLiteral("声音设备不可用");
    default:
        return QStringLiteral("声音设备出错");
    }
}

} // namespace

FliteVoice::FliteVoice(QObject* parent)
    : QObject(parent) {}

FliteVoice::~FliteVoice() {
    if (m_sink)
        m_sink->stop();
}

QString FliteVoice::problem() const {
    if (!englishVoice())
        return QStringLiteral("语音引擎没有英语语音，无法朗读");
    if (QMediaDevices::audioOutputs().isEmpty())
        return QStringLiteral("没有可用的声音输出设备，无法朗读");
    return {};
}

void FliteVoice::say(const QString& text) {
    cst_voice* voice = englishVoice();
    if (!voice || text.trimmed().isEmpty())
        return;
    // The sink stops before its source is closed, and the buffer is closed because QBuffer accepts
    // a new byte array only while it is not open.
    if (m_sink)
        m_sink->stop();
    m_buffer.close();

    cst_wave* wave = flite_text_to_wave(text.toUtf8().constData(), voice);
    if (!wave)
        return;
    QAudioFormat format;
    format.setSampleRate(wave->sample_rate);
    format.setChannelCount(wave->num_channels);
    format.setSampleFormat(QAudioFormat::Int16);
    // Copies the samples, so the wave can be freed right after. The size is in bytes: 8000 mono
    // samples of two bytes make 16000.
    m_pcm = QByteArray(reinterpret_cast<const char*>(wave->samples),
                       qsizetype(wave->num_samples) * wave->num_channels * qsizetype(sizeof(short)));
    delete_wave(wave);

    // An unchanged format reuses the sink and the device it was made for; a new sink takes the
    // default output of that moment.
    if (!m_sink || format != m_format) {
        m_format = format;
        m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), m_format);
        connect(m_sink.get(), &QAudioSink::stateChanged, this, &FliteVoice::onSinkState);
    }
    m_buffer.setBuffer(&m_pcm);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink->start(&m_buffer);
}

void FliteVoice::onSinkState() {
    // Running out of sound at the end of the word is not a failure; anything else that stops the
    // sink is.
    const QAudio::Error error = m_sink->error();
    if (error != QAudio::NoError && error != QAudio::UnderrunError)
        emit failed(describe(error));
}

} // namespace kzw::speech
