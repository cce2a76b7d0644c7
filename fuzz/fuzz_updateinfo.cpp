// The update information file: its signature line, and, signed with a key of the target's own
// (as a release would be), every field after it.
#include "update/updateinfo.h"

#include <sodium.h>

#include <cstddef>
#include <cstdint>

namespace {

struct Keys {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    Keys() {
        if (sodium_init() < 0)
            __builtin_trap();
        const unsigned char seed[crypto_sign_SEEDBYTES] = {7};
        crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                                 reinterpret_cast<unsigned char*>(secretKey.data()), seed);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Keys keys;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As it comes: almost always refused at the signature.
    (void)kzw::update::verifyInfo(bytes, keys.publicKey);
    // Signed: the fields themselves are read.
    QByteArray body = bytes;
    if (!body.isEmpty() && !body.endsWith('\n'))
        body += '\n';
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(body.constData()), quint64(body.size()),
                         reinterpret_cast<const unsigned char*>(keys.secretKey.constData()));
    const auto info = kzw::update::verifyInfo(body + "signature=" + signature.toBase64() + '\n', keys.publicKey);
    if (info && info->sha256.size() != 32)
        __builtin_trap();
    return 0;
}
