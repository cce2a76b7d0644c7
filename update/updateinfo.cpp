/*
 * Writes and checks the signed text that announces an update. signInfo lays out the fields as
 * lines and appends a signature over exactly those bytes; verifyInfo cuts the file at the same
 * place, checks the signature and only then parses the lines. Each function that uses libsodium
 * first goes through sodiumReady. Failures come back as empty values, and verifyInfo can also give
 * a reason.
 */
#include "update/updateinfo.h"

#include <QList>

#include <sodium.h>

namespace kzw::update {

namespace {

const QByteArray SignatureKey = "signature=";

bool sodiumReady() {
    // sodium_init returns 1 when the library was already set up, so only a negative value is a
    // failure. The static keeps the first answer for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

KeyPair makeKeyPair() {
    KeyPair pair;
    if (!sodiumReady())
        return pair;
    // libsodium writes straight into these buffers, so they need their full size beforehand. If it
    // cannot start, both keys stay empty.
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray signInfo(const UpdateInfo& info, const QByteArray& secretKey) {
    QByteArray body;
    body += "product=" + info.product.toUtf8() + '\n';
    body += "version=" + info.version.toUtf8() + '\n';
    body += "expires=" + info.expires.toString(Qt::ISODate).toUtf8() + '\n';
    body += "url=" + info.url.toUtf8() + '\n';
    body += "size=" + QByteArray::number(info.size) + '\n';
    body += "sha256=" + info.sha256.toHex() + '\n';
    if (!sodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(body.constData()), quint64(body.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // The signature covers the body with its last line end. verifyInfo must get back precisely
    // these bytes.
    return body + SignatureKey + signature.toBase64() + '\n';
}

std::optional<UpdateInfo> verifyInfo(const QByteArray& file, const QByteArray& publicKey, QString* why) {
    const auto fail = [why](const QString& reason) -> std::optional<UpdateInfo> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!sodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return fail(QStringLiteral("no public key to check the signature with"));
    const qsizetype at =
        file.startsWith(SignatureKey) ? 0 : file.lastIndexOf(QByteArray("\n" + SignatureKey));
    if (at < 0)
        return fail(QStringLiteral("the information file is not signed"));
    // Steps over the line end that was found, which belongs to the signed body. With a body of 100
    // bytes, at is 99 and the signature line starts at 100.
    const qsizetype signatureStart = at == 0 ? 0 : at + 1;
    const QByteArray body = file.left(signatureStart);
    QByteArray encoded = file.mid(signatureStart + SignatureKey.size());
    if (encoded.endsWith('\n'))
        encoded.chop(1);
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // A line end inside the encoded part means that more text follows the signature line. That
    // text would not be covered by the signature, so the file is refused.
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES || encoded.contains('\n'))
        return fail(QStringLiteral("the signature is malformed"));
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
                                    reinterpret_cast<const unsigned char*>(body.constData()),
                                    quint64(body.size()),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return fail(QStringLiteral("the signature does not match"));

    // Signed: now its fields may be read.
    UpdateInfo info;
    bool sizeOk = false;
    for (const QByteArray& line : body.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Skips the empty piece after the last line end. Cutting at the first '=' keeps a url such
        // as "x?a=b" whole.
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (key == "product")
            info.product = value;
        else if (key == "version")
            info.version = value;
        else if (key == "expires")
            info.expires = QDate::fromString(value, Qt::ISODate);
        else if (key == "url")
            info.url = value;
        else if (key == "size")
            info.size = value.toLongLong(&sizeOk);
        else if (key == "sha256")
            info.sha256 = QByteArray::fromHex(value.toLatin1());
    }
    // sizeOk stays false without a size line. The date only has to be valid here; whether it has
    // passed is left to the caller, as is the product name.
    if (info.product.isEmpty() || info.version.isEmpty() || !info.expires.isValid() || info.url.isEmpty() ||
        !sizeOk || info.size <= 0 || info.sha256.size() != crypto_hash_sha256_BYTES)
        return fail(QStringLiteral("the information file lacks a field or has a malformed one"));
    return info;
}

} // namespace kzw::update
