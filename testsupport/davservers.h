#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <unistd.h>

namespace kzw::test {

// A real WebDAV server on 127.0.0.1 over a temporary folder, for the sync's tests: Apache with
// mod_dav_fs, or `rclone serve webdav`. Both ask for the user "learner" with the password
// "correct horse"; the folder "readonly/" refuses every write.
class DavServer {
public:
    enum class Kind { Apache, Rclone };
    static constexpr char User[] = "learner";
    static constexpr char Password[] = "correct horse";

    // With `tls`, the server speaks https with a certificate of its own that nobody trusts (rclone
    // only).
    explicit DavServer(Kind kind, bool tls = false)
        : m_kind(kind)
        , m_tls(tls) {
        // The port comes first because both start routines put m_port into the server's arguments
        // or configuration. The folders must also exist before the server starts to serve them.
        m_port = freePort();
        QDir(m_dir.path()).mkpath("www/kzw");
        QDir(m_dir.path()).mkpath("www/readonly");
        m_ready = kind == Kind::Apache ? startApache() : startRclone();
    }
    ~DavServer() {
        // Runs in the destructor body, so the servers are down before m_dir is destroyed and its
        // folder deleted. With Apache, m_readOnly was never started and is skipped.
        for (QProcess* process : {&m_process, &m_readOnly}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                // Collects the process after a kill; when terminate() was enough this returns at
                // once.
                process->waitForFinished(5000);
            }
        }
    }
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    // Empty when the server runs; otherwise why it does not (for QSKIP or QFAIL).
    const QString& failure() const { return m_failure; }
    bool isReady() const { return m_ready; }
    // The address of a folder on the server ("kzw/", "readonly/").
    QString url(const QString& folder) const {
        // rclone serves one tree with one set of rights: its read-only folder is a second server.
        const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
        // Both rclone servers share the tree, so the path stays the same and only the port
        // differs: "readonly/a.txt" goes to m_readOnlyPort with "readonly/" still in it,
        // "kzw/a.txt" to m_port.
        if (m_kind == Kind::Rclone && folder.startsWith(QLatin1String("readonly/")))
            return QStringLiteral("%1://127.0.0.1:%2/%3").arg(scheme).arg(m_readOnlyPort).arg(folder);
        return QStringLiteral("%1://127.0.0.1:%2/%3").arg(scheme).arg(m_port).arg(folder);
    }
    // The server's own copy of a file, as it keeps it on disk.
    QString diskPath(const QString& relative) const { return m_dir.filePath("www/" + relative); }

private:
    static int freePort() {
        QTcpServer probe;
        // Port 0 lets the system choose an unused port. The probe closes on return, which gives
        // the port back for the server to bind.
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool waitForPort(QProcess& process, int port) {
        // Up to 200 tries with a 50 ms pause after each failed one. A refused connection fails at
        // once, so a server that never listens takes about 10 seconds to give up on; each try may
        // add up to 100 ms.
        for (int i = 0; i < 200; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (socket.waitForConnected(100))
                return true;
            if (process.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        // Startup errors may come out on the process's own channels or in Apache's error.log, so
        // both are joined. rclone writes no such log here, and readFile then adds an empty string.
        m_failure = QStringLiteral("the server did not start: ") + QString::fromLocal8Bit(process.readAll()) +
                    readFile(m_dir.filePath("error.log"));
        return false;
    }

    // Waits for `process` to print `line`; false when it ends first or stays silent for 10 s.
    bool waitForLine(QProcess& process, const char* line) {
        QByteArray output;
        for (int i = 0; i < 100 && !output.contains(line); ++i) {
            if (process.state() == QProcess::NotRunning && !process.bytesAvailable())
                break;
            process.waitForReadyRead(100);
            output += process.readAll();
        }
        if (output.contains(line))
            return true;
        m_failure = QStringLiteral("the server did not start: ") + QString::fromLocal8Bit(output);
        return false;
    }

    static QString readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    bool startRclone() {
        QStringList tls;
        if (m_tls) {
            const QString cert = m_dir.filePath("cert.pem");
            const QString key = m_dir.filePath("key.pem");
            QProcess openssl;
            openssl.setProcessChannelMode(QProcess::MergedChannels);
            openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                      key, "-out", cert});
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
                m_failure = QStringLiteral("openssl could not make a certificate");
                return false;
            }
            tls = QStringList{"--cert", cert, "--key", key};
        }
        // A port is free when chosen, but a test running beside this one may take it before rclone
        // binds it: rclone then ends at once, and another port is tried. Whatever answers on the
        // port, rclone is ready only once it says it serves.
        const auto serve = [&](QProcess& process, int& port, QStringList extra) {
            for (int attempt = 0; attempt < 5; ++attempt) {
                process.setProcessChannelMode(QProcess::MergedChannels);
                process.start(QStringLiteral("rclone"),
                              QStringList{"serve", "webdav", m_dir.filePath("www"), "--addr",
                                          QStringLiteral("127.0.0.1:%1").arg(port), "--user", User, "--pass",
                                          Password, "--config", "/dev/null"} +
                                  tls + extra);
                if (waitForLine(process, "Server started on"))
                    return true;
                process.waitForFinished(5000);
                port = freePort();
            }
            return false;
        };
        m_readOnlyPort = freePort();
        return serve(m_process, m_port, {}) && serve(m_readOnly, m_readOnlyPort, {"--read-only"});
    }

    bool startApache() {
        const QString root = m_dir.path();
        QFile users(root + "/htpasswd");
        QProcess htpasswd;
        // With -n the tool prints the user's line instead of writing a file, -b takes the password
        // from the arguments and -B hashes it with bcrypt. The output becomes the password file
        // below.
        htpasswd.start("htpasswd", {"-nbB", User, Password});
        if (!htpasswd.waitForFinished(10000) || htpasswd.exitCode() != 0 ||
            !users.open(QIODevice::WriteOnly)) {
            m_failure = QStringLiteral("htpasswd failed");
            return false;
        }
        users.write(htpasswd.readAllStandardOutput());
        // Closing flushes the line to disk before Apache reads it.
        users.close();
        // DavLockDB names a file inside this folder, which has to exist for mod_dav_fs to create
        // its lock database.
        QDir(root).mkpath("lock");
        QString config =
            QStringLiteral("ServerRoot %1\n"
                           "LoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so\n"
                           "LoadModule authz_core_module /usr/lib/apache2/modules/mod_authz_core.so\n"
                           "LoadModule authn_core_module /usr/lib/apache2/modules/mod_authn_core.so\n"
                           "LoadModule authn_file_module /usr/lib/apache2/modules/mod_authn_file.so\n"
                           "LoadModule auth_basic_module /usr/lib/apache2/modules/mod_auth_basic.so\n"
                           "LoadModule authz_user_module /usr/lib/apache2/modules/mod_authz_user.so\n"
                           "LoadModule dav_module /usr/lib/apache2/modules/mod_dav.so\n"
                           "LoadModule dav_fs_module /usr/lib/apache2/modules/mod_dav_fs.so\n"
                           "Listen 127.0.0.1:%2\n"
                           "ServerName 127.0.0.1\n"
                           "PidFile %1/httpd.pid\n"
                           "ErrorLog %1/error.log\n"
                           "DavLockDB %1/lock/DavLock\n"
                           "DocumentRoot %1/www\n"
                           "<Directory %1/www>\n"
                           "  Dav On\n"
                           "  AuthType Basic\n"
                           "  AuthName kzw\n"
                           "  AuthUserFile %1/htpasswd\n"
                           "  Require valid-user\n"
                           "</Directory>\n"
                           "<Directory %1/www/readonly>\n"
                           "  <LimitExcept GET HEAD OPTIONS PROPFIND>\n"
                           "    Require all denied\n"
                           "  </LimitExcept>\n"
                           "</Directory>\n")
                .arg(root)
                .arg(m_port);
        if (geteuid() == 0) {
            // Apache serves as an account of its own; that account must own the folders it writes.
            config += QStringLiteral("User www-data\nGroup www-data\n");
            // Comes after the password file, "www" and "lock" are made, so the recursive change of
            // owner covers them all. The configuration is written later and stays with root, which
            // reads it at startup.
            QProcess::execute("chown", {"-R", "www-data:www-data", root});
            QProcess::execute("chmod", {"755", root});
        }
        QFile file(root + "/httpd.conf");
        if (!file.open(QIODevice::WriteOnly)) {
            m_failure = QStringLiteral("cannot write the configuration");
            return false;
        }
        file.write(config.toUtf8());
        file.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // -X keeps Apache in the foreground as a single process, so m_process is the server itself
        // and the destructor's terminate() reaches it.
        m_process.start(QStringLiteral("/usr/sbin/apache2"), {"-f", root + "/httpd.conf", "-X"});
        return waitForPort(m_process, m_port);
    }

    Kind m_kind;
    bool m_tls = false;
    QTemporaryDir m_dir;
    int m_port = 0;
    QProcess m_process;
    QProcess m_readOnly;
    // Stays 0 for Apache, which guards "readonly/" by its configuration on m_port.
    int m_readOnlyPort = 0;
    bool m_ready = false;
    QString m_failure;
};

} // namespace kzw::test
