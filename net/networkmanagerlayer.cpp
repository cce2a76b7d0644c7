/*
 * Answers connection queries through blocking D-Bus calls to NetworkManager. getConnectedState()
 * reads a property, while autodial() and autodialHangup() share enableNetworking(). Both paths
 * send through call(), which remembers a time-out in m_hung and m_quietUntil and then returns
 * invalid messages for a while; the callers turn those into -1.
 */
#include "net/networkmanagerlayer.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace kzw::net {

namespace {

const QString Service = QStringLiteral("org.freedesktop.NetworkManager");
const QString Path = QStringLiteral("/org/freedesktop/NetworkManager");
const QString Interface = QStringLiteral("org.freedesktop.NetworkManager");
constexpr int CallTimeoutMs = 500;
constexpr qint64 HungQuietMs = 60000;
constexpr uint StateUnknown = 0;    // NM_STATE_UNKNOWN
constexpr uint ConnectedLocal = 50; // NM_STATE_CONNECTED_LOCAL; SITE is 60, GLOBAL 70

bool isTimeout(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"));
}

} // namespace

// m_bus is only a placeholder here, as it is not read while m_useSystemBus is true.
NetworkManagerLayer::NetworkManagerLayer()
    : m_bus(QString())
    , m_useSystemBus(true) {}

NetworkManagerLayer::NetworkManagerLayer(const QDBusConnection& bus)
    : m_bus(bus)
    , m_useSystemBus(false) {}

QDBusMessage NetworkManagerLayer::call(const QDBusMessage& message) {
    // m_hung has to be part of the test because m_quietUntil starts as a deadline that never
    // expires. After a time-out, calls return at once for 60 seconds; the next one is sent again
    // and waits 500 ms at most.
    if (m_hung && !m_quietUntil.hasExpired())
        return {};
    const QDBusConnection bus = m_useSystemBus ? QDBusConnection::systemBus() : m_bus;
    const QDBusMessage reply = bus.call(message, QDBus::Block, CallTimeoutMs);
    // Any other outcome, an error reply included, shows that the service is not hung and clears
    // the flag.
    m_hung = isTimeout(reply);
    if (m_hung)
        m_quietUntil = QDeadlineTimer(HungQuietMs);
    return reply;
}

int NetworkManagerLayer::getConnectedState() {
    // Looked up at every call, so a bus that comes up later is seen.
    const QDBusConnection bus = m_useSystemBus ? QDBusConnection::systemBus() : m_bus;
    if (!bus.isConnected())
        return -1;
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << Interface << QStringLiteral("State");
    const QDBusMessage reply = call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    // The property arrives wrapped in a D-Bus variant. Contents that are not a number convert to
    // 0, which counts as unknown.
    const uint state = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    // "Unknown" says nothing about the machine: treat it as an absent service.
    if (state == StateUnknown)
        return -1;
    return state >= ConnectedLocal ? 1 : 0;
}

int NetworkManagerLayer::enableNetworking(bool enable, bool mayAskUser) {
    const QDBusConnection bus = m_useSystemBus ? QDBusConnection::systemBus() : m_bus;
    if (!bus.isConnected())
        return -1;
    QDBusMessage enableCall =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Enable"));
    enableCall << enable;
    enableCall.setInteractiveAuthorizationAllowed(mayAskUser);
    const QDBusMessage reply = call(enableCall);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return 1;
    // An invalid message is what call() returns during the quiet period.
    if (reply.type() == QDBusMessage::InvalidMessage || isTimeout(reply))
        return -1;
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        error == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        return -1;
    // Other errors, such as a denied authorisation, come from a service that is there but did not
    // comply.
    return 0;
}

// The flags are compared as a whole, so 1 lets the user be asked, while 2 or 3 does not.
int NetworkManagerLayer::autodial(int flags) {
    return enableNetworking(true, flags == ForceOnline);
}

int NetworkManagerLayer::autodialHangup() {
    return enableNetworking(false, false);
}

} // namespace kzw::net
