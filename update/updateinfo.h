#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace kzw::update {

// What a signed information file offers.
//
// The file is UTF-8 text of "key=value" lines: product, version, expires (YYYY-MM-DD, the last day
// it may be used), url (of the file to download), size (in bytes) and sha256 (of that file, in
// hex). Its last line is "signature=" with the Base64 of an Ed25519 signature (detached) over every
// byte before that line. Unknown keys are ignored.
struct UpdateInfo {
    QString product;
    QString version;
    QDate expires;
    QString url;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};

// The information file for `info`, signed with a 64-byte Ed25519 secret key.
QByteArray signInfo(const UpdateInfo& info, const QByteArray& secretKey);

// Checks the signature with a 32-byte Ed25519 public key before reading anything else; nothing when
// the signature is missing, malformed or wrong, or a field is missing or malformed.
std::optional<UpdateInfo> verifyInfo(const QByteArray& file, const QByteArray& publicKey,
                                     QString* why = nullptr);

// A new Ed25519 key pair: the public key (32 bytes) and the secret key (64 bytes).
struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};
KeyPair makeKeyPair();

} // namespace kzw::update
