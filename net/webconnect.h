#pragma once

#include <QString>

#include <memory>

namespace kzw::net {

class ConnectionLayer;

// Answers whether the machine is online and, when `Connect` is assigned, asks the platform to bring
// the connection up or down. Raises nothing and shows nothing.
class TWebConnect final {
public:
    explicit TWebConnect(std::shared_ptr<ConnectionLayer> layer);

    bool Active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // Reads back the last assigned value, never the live state (use IsConnected for that).
    bool Connect() const { return m_connect; }
    // Stores the value, then runs the connect step: with Active set, true dials once when offline
    // (prompting only if Prompt is set), false hangs up when online.
    void setConnect(bool connect);

    bool Prompt() const { return m_prompt; }
    void setPrompt(bool prompt) { m_prompt = prompt; }

    // Always "1.1.0.0"; assignments are ignored.
    QString Version() const;
    void setVersion(const QString&) {}

    // The connection query; does not look at Active.
    bool IsConnected() const;

    // Applies the settings a form stores for this component, one at a time in stored order
    // (Active, Connect, Prompt, Version = true, true, true, "1.1.0.0"), as when the form is built.
    // On an offline machine this makes one unattended dial and never prompts.
    void applyStoredSettings();

private:
    std::shared_ptr<ConnectionLayer> m_layer;
    bool m_active = false;
    bool m_connect = false;
    bool m_prompt = false;
};

} // namespace kzw::net
