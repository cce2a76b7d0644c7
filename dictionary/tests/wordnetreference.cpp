#include "wordnetreference.h"

extern "C" {
#include <wn.h>
}

namespace kzw {

QStringList WordNetMorphology::baseForms(const QString& word) {
    if (!m_ready && !m_failed) {
        m_failed = wninit() != 0;
        m_ready = !m_failed;
    }
    if (m_failed || word.isEmpty())
        return {};
    // morphstr takes a writable string and answers from static buffers: copy in, copy out.
    QByteArray text = word.toLower().toUtf8();
    QStringList bases;
    for (const int pos : {VERB, NOUN, ADJ, ADV}) {
        for (char* base = morphstr(text.data(), pos); base; base = morphstr(nullptr, pos)) {
            const QString found = QString::fromUtf8(base).replace(QLatin1Char('_'), QLatin1Char(' '));
            if (!bases.contains(found))
                bases << found;
        }
    }
    return bases;
}

} // namespace kzw
