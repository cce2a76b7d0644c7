#pragma once

#include "net/connectionlayer.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace kzw::bench {

// A machine that is always online, or always offline, and never dials.
class FixedConnection final : public net::ConnectionLayer {
public:
    explicit FixedConnection(bool online)
        : m_online(online) {}
    int getConnectedState() override { return m_online ? 1 : 0; }
    int autodial(int) override { return 0; }
    int autodialHangup() override { return 0; }

private:
    bool m_online;
};

// A message during a benchmark means it measured the wrong thing: stop.
class ThrowingMessages final : public UserMessages {
public:
    void show(const MessageSpec& message, QWidget*) override { throw std::runtime_error(message.text.toStdString()); }
};

// Median wall time of `runs` calls of `work`, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Resident memory of this process in KiB (VmRSS).
inline long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// What a benchmarked main window is given: the data folder, the build's key, a fixed connection
// state, and messages that stop the run.
inline MainWindowDeps windowDeps(const QString& folder, bool online) {
    MainWindowDeps deps;
    deps.programFolder = folder;
    deps.settingsPassword = QStringLiteral(KZW_SETTINGS_PASSWORD);
    deps.connection = std::make_shared<FixedConnection>(online);
    deps.messages = std::make_shared<ThrowingMessages>();
    return deps;
}

inline void row(const char* name, double ours, double bare) {
    std::printf("  %-34s %10.2f ms %10.2f ms %8.2fx\n", name, ours, bare, bare > 0 ? ours / bare : 0.0);
}

} // namespace kzw::bench
