// Makes the update key pair and signs a release:
//   kzw-release keygen <secret key file> <public key file>
//   kzw-release sign --key <secret key file> --version <v> --url <address> --file <program>
//                    [--expires YYYY-MM-DD] [--product kzw] [--out update.inf]
// Keys are written in Base64; the secret key file is made readable by its owner only. The public
// key goes into the build setting KZW_UPDATE_PUBLIC_KEY.
#include "update/installer.h"
#include "update/updateinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace kzw::update;

namespace {

// Returns the exit status, so main can report a problem and leave in one statement.
int fail(const QString& message) {
    std::fprintf(stderr, "kzw-release: %s\n", qPrintable(message));
    return 1;
}

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(permissions);
    // A short write counts as a failure. The explicit flush brings buffered bytes to the file
    // while an error can still be returned; the destructor could not report one.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("keygen or sign"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Secret key file."),
                                 QStringLiteral("file"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Version offered."),
                                     QStringLiteral("v"));
    const QCommandLineOption url(QStringLiteral("url"), QStringLiteral("Address of the program file."),
                                 QStringLiteral("url"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("The program file offered."),
                                  QStringLiteral("file"));
    // Without --expires the offer holds for 90 days from the current local date. The default is
    // already in the ISO form that is parsed below.
    const QCommandLineOption expires(QStringLiteral("expires"), QStringLiteral("Last day the offer holds."),
                                     QStringLiteral("date"),
                                     QDate::currentDate().addDays(90).toString(Qt::ISODate));
    const QCommandLineOption product(QStringLiteral("product"), QStringLiteral("Product name."),
                                     QStringLiteral("name"), QStringLiteral("kzw"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Information file to write."),
                                 QStringLiteral("file"), QStringLiteral("update.inf"));
    parser.addOptions({key, version, url, file, expires, product, out});
    // Prints the help or complains about an unknown option and ends the program itself, so the
    // code below sees well-formed options.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Three arguments: the command and the two file names. value(0) gives an empty text when there
    // are none, which leads to the usage message.
    if (args.value(0) == QLatin1String("keygen") && args.size() == 3) {
        const KeyPair pair = makeKeyPair();
        if (pair.secretKey.isEmpty())
            return fail(QStringLiteral("libsodium is not available"));
        // The secret key is written first, and the public one just when that succeeded. The line
        // end is for text tools; sign trims it off again.
        if (!writeFile(args[1], pair.secretKey.toBase64() + '\n',
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            !writeFile(args[2], pair.publicKey.toBase64() + '\n',
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther))
            return fail(QStringLiteral("cannot write the key files"));
        // Standard output carries nothing but the public key, so a script can capture it for the
        // build setting.
        std::printf("%s\n", pair.publicKey.toBase64().constData());
        return 0;
    }
    // Also reached by keygen with a wrong number of file names, which therefore gets the usage
    // text. The expiry, product and output options have defaults and are not demanded.
    if (args.value(0) != QLatin1String("sign") || !parser.isSet(key) || !parser.isSet(version) ||
        !parser.isSet(url) || !parser.isSet(file))
        return fail(QStringLiteral("usage: keygen <secret> <public> | sign --key --version --url --file "
                                   "[--expires --product --out]"));
    QFile secretFile(parser.value(key));
    if (!secretFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(parser.value(key)));
    // The file holds Base64 text with a line end, as keygen writes it. Decoding reports no error
    // here; a key that does not fit shows up as an empty result of signInfo.
    const QByteArray secret = QByteArray::fromBase64(secretFile.readAll().trimmed());
    UpdateInfo info;
    info.product = parser.value(product);
    info.version = parser.value(version);
    info.expires = QDate::fromString(parser.value(expires), Qt::ISODate);
    info.url = parser.value(url);
    info.size = QFileInfo(parser.value(file)).size();
    info.sha256 = fileSha256(parser.value(file));
    // One test for three inputs: a date that is not in ISO form parses as invalid, a missing file
    // has size 0, and an unreadable one gives an empty digest. It comes before signing, so no such
    // offer is ever signed.
    if (!info.expires.isValid() || info.size <= 0 || info.sha256.isEmpty())
        return fail(QStringLiteral("the expiry date or the program file is not usable"));
    const QByteArray signedInfo = signInfo(info, secret);
    if (signedInfo.isEmpty())
        return fail(QStringLiteral("the secret key is not an Ed25519 key"));
    // Opening the output truncates it, so this waits until signing has succeeded: a failed run up
    // to here leaves an earlier information file as it was. The result is meant for publication
    // and is readable by everyone, unlike the secret key.
    if (!writeFile(parser.value(out), signedInfo,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther))
        return fail(QStringLiteral("cannot write %1").arg(parser.value(out)));
    return 0;
}
