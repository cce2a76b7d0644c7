#pragma once

#include "net/connectionlayer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>

namespace kzw::net {

// The connection layer on Linux: NetworkManager over D-Bus.
//
// Connected means NetworkManager reports a connected state (local, site or global). Dialling asks it
// to enable networking; an unattended dial forbids interactive authorisation, so nobody is asked.
// Hanging up disables networking. When the bus or the service cannot be reached, or NetworkManager
// does not know the state itself ("unknown": it may not manage the interface that is online), every
// operation answers -1.
//
// Each call waits at most half a second. A service that let a call time out is taken for hung and
// is not asked again for a minute, so a hung NetworkManager cannot hold the window back for long.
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
    // Sends a call and waits for its reply, unless the service is taken for hung; an invalid
    // message then.
    QDBusMessage call(const QDBusMessage& message);

    QDBusConnection m_bus;
    bool m_useSystemBus;
    QDeadlineTimer m_quietUntil{QDeadlineTimer::Forever};
    bool m_hung = false;
};

} // namespace kzw::net
