/*
 * Speaks words through an engine that is made when first needed, by default from the kzw_speech
 * module. Until then the environment alone may answer whether speech is available; once start()
 * has run, an empty m_reason means yes and any text in it is the reason shown. A word passes from
 * say() to the engine at once, or waits in m_waiting until the engine reports that it is ready.
 */
#include "speech/texttospeech.h"

#include "common/modules.h"
#include "speech/speechengine.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <type_traits>
#include <utility>

namespace kzw::speech {

bool speechDispatcherRunning() {
    if (!qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() &&
           QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("speech-dispatcher/speechd.sock")));
}

// In "unix:/gone {abc}unix:/tmp/s" the first entry becomes /gone, which does not exist; the second
// loses "{abc}", then "unix:", and /tmp/s decides. The braces must go first, or the "unix:" behind
// them would not be recognised.
bool soundServerAddressed(const QString& pulseServer, const QString& runtimeDir,
                          const std::function<bool(const QString&)>& exists) {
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
    // An explicit address list replaces the default sockets: when none of its entries passes, an
    // existing pulse/native does not count.
    if (!addresses.isEmpty())
        return false;
    return (!runtimeDir.isEmpty() && exists(QDir(runtimeDir).filePath(QStringLiteral("pulse/native")))) ||
           exists(QStringLiteral("/run/pulse/native")) || exists(QStringLiteral("/var/run/pulse/native"));
}

TextToSpeechSpeaker::TextToSpeechSpeaker(QString moduleDirectory, EngineMaker makeEngine, QObject* parent)
    : Speaker(parent)
    , m_moduleDirectory(std::move(moduleDirectory))
    , m_makeEngine(std::move(makeEngine)) {
    if (!m_makeEngine) {
        using Factory = ModuleFactory<std::remove_pointer_t<MakeSpeechEngine>>;
        // Copies of this lambda share one factory through the shared pointer. The dispatcher is
        // looked for when the engine is made, not when the speaker is constructed.
        m_makeEngine = [module = std::make_shared<Factory>(m_moduleDirectory, QStringLiteral("kzw_speech"),
                                                           makeSpeechEngineSymbol)](
                           QString* error) -> std::unique_ptr<SpeechEngine> {
            if (const auto make = module->get())
                return std::unique_ptr<SpeechEngine>(make(speechDispatcherRunning()));
            *error = module->failure();
            return nullptr;
        };
    }
}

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
    // Set before the attempt, so an engine that could not be made is not tried again at the next
    // question or word.
    m_started = true;
    QString error;
    m_engine = m_makeEngine(&error);
    if (!m_engine) {
        m_reason = withDetail(QStringLiteral("无法朗读"), error);
        return;
    }
    m_reason = m_engine->problem();
    // The stored reason makes say() turn away later words, and clearing the waiting word keeps a
    // late ready signal from speaking it.
    m_engine->onFailure([this](const QString& reason) {
        m_reason = reason;
        m_waiting.clear();
        emit availabilityChanged();
    });
    m_engine->onReady([this] {
        // The exchange empties m_waiting before the engine speaks, so a second ready signal does
        // not repeat the word.
        if (!m_waiting.isEmpty() && m_reason.isEmpty())
            m_engine->say(std::exchange(m_waiting, {}));
    });
}

// Where the environment promises nothing, the engine is started here to learn the real answer and
// its reason.
bool TextToSpeechSpeaker::isAvailable() const {
    if (!m_started && presumablyAvailable())
        return true;
    ensureStarted();
    return m_reason.isEmpty();
}

QString TextToSpeechSpeaker::unavailableReason() const {
    // isAvailable() has to run first, because it may start the engine and so fill m_reason.
    return isAvailable() ? QString() : m_reason;
}

void TextToSpeechSpeaker::prepare() {
    if (m_started || !speechDispatcherRunning())
        return;
    // Starting waits for the event loop, so the caller returns first; say() may start the engine
    // in between, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (!m_started)
            start();
    });
}

void TextToSpeechSpeaker::say(const QString& word) {
    if (word.isEmpty() || !isAvailable())
        return;
    if (!m_started) {
        start();
        if (!m_reason.isEmpty()) { // what the environment promised, the engine could not keep
            emit availabilityChanged();
            return;
        }
    }
    if (!m_engine->isReady()) {
        m_waiting = word; // only the last word asked for is worth hearing
        return;
    }
    // Drops an older word still waiting, so it is not spoken after this one.
    m_waiting.clear();
    m_engine->say(word);
}

} // namespace kzw::speech
