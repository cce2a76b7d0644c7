#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace kzw::test {

// The parts of a desktop the sync's password needs, all the test's own: a home folder, a session
// bus, GNOME Keyring with a keyring of its own or none and, on request, an X server where the
// keyring's prompter (gcr) draws its window, which the test answers by typing as the learner would.
// Services the bus starts on demand (the prompter) see only this desktop.
//
// The test process's own environment is pointed at it (HOME, XDG_*, DISPLAY, the bus address): the
// secret service library reads the session bus address from there.
class PrivateDesktop {
public:
    enum class Screen { None, X11 };

    explicit PrivateDesktop(Screen screen = Screen::None) {
        const QStringList needed = screen == Screen::X11
                                       ? QStringList{"dbus-daemon", "gnome-keyring-daemon", "Xvfb", "xdotool"}
                                       : QStringList{"dbus-daemon", "gnome-keyring-daemon"};
        for (const QString& program : needed) {
            if (QStandardPaths::findExecutable(program).isEmpty()) {
                m_failure = program + " is needed (scripts/setup.sh installs it)";
                return;
            }
        }
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home.filePath("run").toUtf8());
        QDir(m_home.path()).mkpath("run");
        QFile::setPermissions(m_home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("DISPLAY");
        if (screen == Screen::X11 && !startScreen())
            return;
        // Started after DISPLAY is set, so that what it starts on demand draws there.
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!m_bus.waitForReadyRead(10000)) {
            m_failure = "the session bus did not start";
            return;
        }
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    ~PrivateDesktop() {
        (void)stopKeyring();
        // The prompter and the accessibility bus it started end with the bus they were started on.
        for (QProcess* process : {&m_bus, &m_screen}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // Empty when everything runs; otherwise what is missing (for QSKIP or QFAIL).
    const QString& failure() const { return m_failure; }

    // Starts GNOME Keyring's secret service with no keyring yet, or with a login keyring unlocked by
    // `password` (which stays locked for a later Lock()).
    bool startKeyring(const QByteArray& password = {}) {
        stopKeyring();
        QDir(m_home.filePath("data/keyrings")).removeRecursively();
        m_keyring = std::make_unique<QProcess>();
        QStringList arguments{"--foreground", "--components=secrets"};
        if (!password.isEmpty())
            arguments << "--unlock";
        m_keyring->start("gnome-keyring-daemon", arguments);
        if (!m_keyring->waitForStarted())
            return false;
        m_keyring->write(password);
        m_keyring->closeWriteChannel();
        return QTest::qWaitFor([] { return serviceRegistered("org.freedesktop.secrets"); }, 10000);
    }
    // Whether the secret service has left the bus.
    bool stopKeyring() {
        if (!m_keyring || m_keyring->state() == QProcess::NotRunning)
            return true;
        m_keyring->kill();
        m_keyring->waitForFinished();
        return QTest::qWaitFor([] { return !serviceRegistered("org.freedesktop.secrets"); }, 10000);
    }

    // Locks the login keyring, as the desktop does when the learner locks the screen or logs in
    // without unlocking it. Empty, or why it could not.
    QString lockKeyring() const {
        QDBusMessage lock = QDBusMessage::createMethodCall(
            "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock");
        lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
        const QDBusMessage locked = QDBusConnection::sessionBus().call(lock);
        return locked.type() == QDBusMessage::ReplyMessage ? QString() : locked.errorMessage();
    }

    // The keyring's prompt window on the X server, waiting up to `timeoutMs` for it to show (0: none).
    QString waitForPrompt(int timeoutMs) const {
        QString window;
        const bool shown = QTest::qWaitFor(
            [&] {
                window = xdotool({"search", "--onlyvisible", "--class", "gcr-prompter"})
                             .value_or(QString())
                             .split('\n')
                             .value(0);
                return !window.isEmpty();
            },
            timeoutMs);
        return shown ? window : QString();
    }
    // Types into the prompt as the learner would: each text is typed and followed by the key after
    // it ("Tab", "Return", "Escape"). Returns whether the prompt took the focus.
    bool answerPrompt(const QString& window, const QList<std::pair<QString, QString>>& typedThenKey) const {
        if (!xdotool({"windowfocus", "--sync", window}))
            return false;
        for (const auto& [text, key] : typedThenKey) {
            if (!text.isEmpty())
                xdotool({"type", "--delay", "20", text});
            xdotool({"key", key});
        }
        return true;
    }

private:
    static bool serviceRegistered(const QString& name) {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        return bus && bus->isServiceRegistered(name);
    }
    bool startScreen() {
        m_screen.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        if (!m_screen.waitForReadyRead(10000)) {
            m_failure = "the X server did not start";
            return false;
        }
        m_display = ":" + QString::fromLatin1(m_screen.readLine().trimmed());
        qputenv("DISPLAY", m_display.toLatin1());
        return true;
    }
    // xdotool's output, or nothing when it failed.
    std::optional<QString> xdotool(const QStringList& arguments) const {
        QProcess tool;
        tool.start("xdotool", arguments);
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
            return {};
        return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_screen;
    QString m_display;
    QString m_failure;
    std::unique_ptr<QProcess> m_keyring;
};

} // namespace kzw::test
