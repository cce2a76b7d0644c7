#include "net/webconnect.h"

#include "net/connectionlayer.h"

namespace kzw::net {

namespace {

// The version as one number: high word 1.1, low word 0.0.
constexpr quint32 VersionNumber = (1u << 24) | (1u << 16) | (0u << 8) | 0u;

} // namespace

TWebConnect::TWebConnect(std::shared_ptr<ConnectionLayer> layer)
    : m_layer(std::move(layer)) {}

void TWebConnect::setConnect(bool connect) {
    m_connect = connect;
    if (!m_active)
        return;
    if (connect) {
        if (IsConnected())
            return;
        // Exactly one dial; its result changes nothing.
        m_layer->autodial(m_prompt ? ConnectionLayer::ForceOnline : ConnectionLayer::ForceUnattended);
    } else {
        if (!IsConnected())
            return;
        m_layer->autodialHangup();
    }
}

QString TWebConnect::Version() const {
    return QStringLiteral("%1.%2.%3.%4")
        .arg((VersionNumber >> 24) & 0xFF)
        .arg((VersionNumber >> 16) & 0xFF)
        .arg((VersionNumber >> 8) & 0xFF)
        .arg(VersionNumber & 0xFF);
}

bool TWebConnect::IsConnected() const { return m_layer->getConnectedState() != 0; }

void TWebConnect::applyStoredSettings() {
    setActive(true);
    setConnect(true);
    setPrompt(true);
    setVersion(QStringLiteral("1.1.0.0"));
}

} // namespace kzw::net
