/*
 * Builds a look-up address from a root, the word's GB18030 bytes in escaped form and a closing
 * slash.
 */
#include "pages/lookup.h"

#include "buildsettings.h"

#include <QStringEncoder>

namespace kzw::pages {

QString PercentEncode(const QString& text) {
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(text);
    static constexpr char Digits[] = "0123456789ABCDEF";
    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Plain char may be signed, and a negative value would index outside the digits. The
        // character 中 has the bytes D6 D0 and becomes %D6%D0.
        const auto byte = static_cast<unsigned char>(c);
        encoded += QLatin1Char('%');
        encoded += QLatin1Char(Digits[byte >> 4]);
        encoded += QLatin1Char(Digits[byte & 0x0F]);
    }
    return encoded;
}

QString lookupRoot() {
    return QStringLiteral("http://%1/").arg(QString::fromUtf8(build::lookupHost));
}

QString BuildLookupUrl(const QString& root, const QString& word) {
    return root + PercentEncode(word) + QLatin1Char('/');
}

} // namespace kzw::pages
