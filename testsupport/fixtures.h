#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace kzw::test {

// One row of table `word`; a null QVariant writes SQL NULL.
struct WordRow {
    QVariant word;
    QVariant details = QStringLiteral("gloss");
    QVariant webdetails = QStringLiteral("<p>page</p>");
    QVariant kind;
    QVariant color;
    QVariant checkbox = 0;
};

// Shorthand for a row with a word, its gloss and its letter group taken from the word.
WordRow word(const QString& text, const QVariant& color = {});

// One row of table `cfg`.
struct CfgRow {
    QVariant softname = QStringLiteral("悦词坊测试");
    QVariant softshortname = QStringLiteral("六级");
    QVariant version = QStringLiteral("1.3");
    QVariant firstpageurl = QStringLiteral("http://127.0.0.1/home.html");
    QVariant adurl = QStringLiteral("http://127.0.0.1/ad.htm");
};

inline constexpr char TestPassword[] = "test-key";

void writeWordFile(const QString& path, const QList<WordRow>& rows);
void writeSettingsFile(const QString& path, const QString& password, const QList<QVariant>& cssRows,
                       const QList<CfgRow>& cfgRows);
// Writes both files into `folder` with the default settings and the given words.
void writeStores(const QString& folder, const QList<WordRow>& rows);

// A tiny tmpfs mounted on a temporary folder for full-disk tests (needs root; unmounted when gone).
class TinyFileSystem {
public:
    explicit TinyFileSystem(const QString& size);
    ~TinyFileSystem();
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why it could not be mounted, for QSKIP.
    const QString& reason() const { return m_reason; }
    QString filePath(const QString& name) const;
    // Fills the free space with a file named "filler".
    void fill() const;

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_reason;
};

// A folder the user cannot write, with files copied in first: as root (who may write anywhere) a
// small tmpfs remounted read-only, otherwise a folder and files without write permission.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QStringList& files);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool isReady() const { return m_ready; }
    // Why it could not be made, for QSKIP.
    const QString& reason() const { return m_reason; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    bool m_ready = false;
    QString m_reason;
};

// A history path that can never be written: its folder would have to be the file "blocker", which
// this makes in `folder`.
QString pathUnderAFile(const QString& folder);

// Runs a command-line tool and returns its exit code, standard output and error.
struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};
ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs = 30000);

} // namespace kzw::test
