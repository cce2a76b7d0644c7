#pragma once

#include <QString>

namespace kzw::pages {

// Every byte of the text's GB18030 encoding (the GBK bytes for every GBK character) as "%XX" with
// upper-case hex digits; nothing is left unencoded, a space becomes %20.
QString PercentEncode(const QString& text);

// The look-up root of the online dictionary: "http://" + host + "/", host from the build settings.
QString lookupRoot();

// The look-up root, the encoded word and "/".
QString BuildLookupUrl(const QString& root, const QString& word);

} // namespace kzw::pages
