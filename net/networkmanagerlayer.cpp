#include "net/networkmanagerlayer.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace kzw::net {

namespace {

const QString Service = QStringLiteral("org.freedesktop.NetworkManager");
const QString Path = QStringLiteral("/org/freedesktop/NetworkManager");
const QString Interface = QStringLiteral("org.freedesktop.NetworkManager");
constexpr int CallTimeoutMs = 3000;
constexpr uint ConnectedLocal = 50; // NM_STATE_CONNECTED_LOCAL; SITE is 60, GLOBAL 70

} // namespace

NetworkManagerLayer::NetworkManagerLayer()
    : m_bus(QString())
    , m_useSystemBus(true) {}

NetworkManagerLayer::NetworkManagerLayer(const QDBusConnection& bus)
    : m_bus(bus)
    , m_useSystemBus(false) {}

int NetworkManagerLayer::getConnectedState() {
    // Looked up at every call, so a bus that comes up later is seen.
    const QDBusConnection bus = m_useSystemBus ? QDBusConnection::systemBus() : m_bus;
    if (!bus.isConnected())
        return -1;
    QDBusMessage get = QDBusMessage::createMethodCall(Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << Interface << QStringLiteral("State");
    const QDBusMessage reply = bus.call(get, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const uint state = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    return state >= ConnectedLocal ? 1 : 0;
}

int NetworkManagerLayer::enableNetworking(bool enable, bool mayAskUser) {
    const QDBusConnection bus = m_useSystemBus ? QDBusConnection::systemBus() : m_bus;
    if (!bus.isConnected())
        return -1;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Enable"));
    call << enable;
    call.setInteractiveAuthorizationAllowed(mayAskUser);
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return 1;
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        error == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        return -1;
    return 0;
}

int NetworkManagerLayer::autodial(int flags) { return enableNetworking(true, flags == ForceOnline); }

int NetworkManagerLayer::autodialHangup() { return enableNetworking(false, false); }

} // namespace kzw::net
