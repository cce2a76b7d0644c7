#pragma once

namespace kzw::net {

// The three operations the connection checker needs of the platform. Each answers -1 when the
// platform service is not there at all, so that a machine without it counts as connected.
class ConnectionLayer {
public:
    // Flags of autodial().
    static constexpr int ForceOnline = 1;     // the user may be asked to connect
    static constexpr int ForceUnattended = 2; // connect without asking anyone

    virtual ~ConnectionLayer() = default;
    // Non-zero when the machine is connected.
    virtual int getConnectedState() = 0;
    // Asks the platform to bring the connection up; the result is informative only.
    virtual int autodial(int flags) = 0;
    // Asks the platform to take the connection down; the result is informative only.
    virtual int autodialHangup() = 0;
};

} // namespace kzw::net
