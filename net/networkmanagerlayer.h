#pragma once

#include "net/connectionlayer.h"

#include <QDBusConnection>

namespace kzw::net {

// The connection layer on Linux: NetworkManager over D-Bus.
//
// Connected means NetworkManager reports a connected state (local, site or global). Dialling asks it
// to enable networking; an unattended dial forbids interactive authorisation, so nobody is asked.
// Hanging up disables networking. When the bus or the service cannot be reached, every operation
// answers -1.
class NetworkManagerLayer final : public ConnectionLayer {
public:
    // Uses the system bus unless another connection is given (tests hand in a private bus).
    NetworkManagerLayer();
    explicit NetworkManagerLayer(const QDBusConnection& bus);

    int getConnectedState() override;
    int autodial(int flags) override;
    int autodialHangup() override;

private:
    int enableNetworking(bool enable, bool mayAskUser);

    QDBusConnection m_bus;
    bool m_useSystemBus;
};

} // namespace kzw::net
